/*
 * Writes ZIP archives byte by byte, which lets a test choose the Unix mode of an entry or declare
 * a false size. Add stores data as it is, AddZeros builds large runs of zeros from small
 * compressed pieces, and both only append to entries_. Bytes then lays out the headers and data,
 * the central directory and the end record, working out the offsets anew with each call.
 */
#include "tests/support/zip_fixture.h"

#include <fstream>
#include <stdexcept>
#include <zlib.h>

namespace zora::test {

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// ZIP numbers have the low byte first: 0x0314 becomes 14 03.
void Put16(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// Writes the low 32 bits only; higher ones are dropped.
void Put32(std::string& out, std::uint64_t v) {
    Put16(out, static_cast<std::uint32_t>(v & 0xFFFF));
    Put16(out, static_cast<std::uint32_t>((v >> 16) & 0xFFFF));
}

// Raw deflate of one MiB of zeros ending on a byte boundary (sync flush), so
// that pieces can be joined. With `afterZeros` the compressor may refer back
// into 32 KiB of zeros that came before.
std::string DeflateZeroMiB(bool afterZeros) {
    z_stream z{};
    // Negative window bits give raw deflate without the zlib header and checksum, as ZIP entries
    // need it.
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2");
    }
    const std::string zeros(kMiB, '\0');
    if (afterZeros) {
        // Matches the 32 KiB window a reader has when it reaches a piece that follows other zeros.
        deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(zeros.data()), 32768);
    }
    // Zeros shrink a great deal, so a buffer of the input's size takes the whole output in one
    // call.
    std::string out(kMiB, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
    z.avail_in = static_cast<uInt>(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // A sync flush does not mark the last block as final, so another piece can follow.
    if (deflate(&z, Z_SYNC_FLUSH) != Z_OK || z.avail_in != 0) throw std::runtime_error("deflate");
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

} // namespace

ZipBuilder& ZipBuilder::Add(std::string name, std::string data, std::uint32_t unixMode) {
    // Checksum and size are taken before data is moved into the entry.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const std::uint64_t size = data.size();
    entries_.push_back({std::move(name), std::move(data), 0, crc, size, unixMode});
    return *this;
}

ZipBuilder& ZipBuilder::AddZeros(std::string name, std::uint64_t size,
                                 std::optional<std::uint64_t> declaredSize) {
    // The data is made of pieces of one MiB, so zero and broken sizes are refused.
    if (size < kMiB || size % kMiB != 0) throw std::invalid_argument("size must be whole MiB");
    // The first piece has nothing before it to refer back to; the others do. 3 MiB are this piece,
    // two copies of next and the final block.
    std::string data = DeflateZeroMiB(false);
    const std::string next = DeflateZeroMiB(true);
    for (std::uint64_t i = 1; i < size / kMiB; ++i)
        data += next;
    // The length is given because the text holds a NUL, at which a plain literal would end.
    data += std::string("\x03\x00", 2); // final empty block
    const std::string zeros(kMiB, '\0');
    uLong crc = crc32(0, nullptr, 0);
    // The checksum covers the unpacked zeros, so it is carried on over each MiB.
    for (std::uint64_t i = 0; i < size / kMiB; ++i) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(zeros.data()), static_cast<uInt>(kMiB));
    }
    // Only the size in the headers follows declaredSize; data and checksum stay those of the real
    // size. 8 is deflate, and 0100644 a regular file.
    entries_.push_back({std::move(name), std::move(data), 8, static_cast<std::uint32_t>(crc),
                        declaredSize.value_or(size), 0100644});
    return *this;
}

std::string ZipBuilder::Bytes() const {
    std::string out;
    std::string central;
    for (const Entry& e : entries_) {
        // Taken before the local header is written, as the central entry must point to its start.
        const std::uint64_t offset = out.size();
        Put32(out, 0x04034b50);
        Put16(out, 20); // version needed
        Put16(out, 0);  // flags
        Put16(out, e.method);
        Put16(out, 0);    // time
        Put16(out, 0x21); // 1 January 1980
        Put32(out, e.crc);
        Put32(out, e.data.size());
        Put32(out, e.size);
        Put16(out, static_cast<std::uint32_t>(e.name.size()));
        Put16(out, 0);
        out += e.name;
        out += e.data;

        Put32(central, 0x02014b50);
        // 3 in the high byte means Unix, so that readers look for a file mode in the external
        // attributes.
        Put16(central, (3u << 8) | 20); // made on Unix
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, e.method);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, e.crc);
        Put32(central, e.data.size());
        Put32(central, e.size);
        Put16(central, static_cast<std::uint32_t>(e.name.size()));
        Put16(central, 0); // extra
        Put16(central, 0); // comment
        Put16(central, 0); // disk
        Put16(central, 0); // internal attributes
        // The mode sits in the upper half: 0100644 is 0x81A4 and becomes 0x81A40000.
        Put32(central, static_cast<std::uint64_t>(e.unixMode) << 16);
        Put32(central, offset);
        central += e.name;
    }
    const std::uint64_t centralOffset = out.size();
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk, then in total. There are no ZIP64 records, so the counts must fit 16
    // bits, and sizes and offsets 32.
    Put16(out, static_cast<std::uint32_t>(entries_.size()));
    Put16(out, static_cast<std::uint32_t>(entries_.size()));
    Put32(out, central.size());
    Put32(out, centralOffset);
    Put16(out, 0);
    return out;
}

void ZipBuilder::Write(const std::string& path) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << Bytes();
    if (!file) throw std::runtime_error("cannot write " + path);
}

} // namespace zora::test

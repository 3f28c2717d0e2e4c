#pragma once
// Zip archives written byte by byte, so that a test can hold what no honest
// zip tool writes: names that climb out of the folder, links, and entries
// that expand far beyond their size or claim less than they hold.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zora::test {

class ZipBuilder {
public:
    // A stored (uncompressed) entry with a Unix file mode.
    ZipBuilder& Add(std::string name, std::string data, std::uint32_t unixMode = 0100644);
    // A deflated entry of `size` zero bytes (a whole number of MiB, at least
    // one) that takes about a thousandth of that in the archive; it declares
    // `declaredSize` as its unpacked size when given.
    ZipBuilder& AddZeros(std::string name, std::uint64_t size,
                         std::optional<std::uint64_t> declaredSize = std::nullopt);

    std::string Bytes() const;
    void Write(const std::string& path) const;

private:
    struct Entry {
        std::string name;
        std::string data; // as stored in the archive
        std::uint16_t method;
        std::uint32_t crc;
        std::uint64_t size;
        std::uint32_t unixMode;
    };
    std::vector<Entry> entries_;
};

} // namespace zora::test

/*
 * Turns BinHex 4.0 text into the bytes of a fork and writes such text from a name and data. When
 * decoding, Decode packs characters into bytes, PutDecoded undoes run compression, and PutExpanded
 * walks the fields in file order, checking a CRC after the header and after each fork. All state
 * lives in members, so a piece may end anywhere, even between a run marker and its count.
 * DecodeEnd has to follow the last piece, since it checks the colons and resets the decoder. The
 * encoder instead builds the whole text in memory and escapes marker bytes but never compresses
 * runs.
 */
#include "maillib/coders/binhex.h"

#include "maillib/coders/alphabet.h"
#include "maillib/mail_errors.h"

#include <array>
#include <string>

namespace zora {

namespace {

constexpr unsigned char kRunMarker = 0x90;
// After the name: version, type and creator, flags, the two fork lengths.
constexpr std::uint32_t kHeaderAfterName = 1 + 8 + 2 + 4 + 4;

// Entry i is the CRC register after byte i has been shifted through it from the top. For i = 1 the
// bit reaches 0x8000 after seven shifts and the eighth brings in the polynomial, giving 0x1021.
// The cast drops the bits that moved above 16.
constexpr std::array<std::uint16_t, 256> MakeCrcTable() {
    std::array<std::uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        t[i] = static_cast<std::uint16_t>(crc);
    }
    return t;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = MakeCrcTable();

std::uint16_t CrcByte(std::uint16_t crc, unsigned char byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
}

std::uint32_t BigEndian32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

} // namespace

// Passing an earlier result as crc continues it over further bytes, as if both pieces had been
// one.
std::uint16_t BinHexCrc(std::string_view bytes, std::uint16_t crc) {
    for (const char c : bytes)
        crc = CrcByte(crc, static_cast<unsigned char>(c));
    return crc;
}

void TIdDecoderBinHex4::Reset() {
    phase_ = Phase::BeforeText;
    acc_ = 0;
    have_ = 0;
    runMarker_ = false;
    lastByte_ = -1;
    field_ = Field::NameLength;
    fieldLeft_ = 1;
    dataLength_ = resourceLength_ = 0;
    crc_ = storedCrc_ = 0;
    headerUsed_ = 0;
}

// Opening a fork restarts the running CRC; opening a CRC field leaves it alone, because the two
// bytes to come are compared with it.
void TIdDecoderBinHex4::StartField(Field field, std::uint32_t length) {
    field_ = field;
    fieldLeft_ = length;
    if (field == Field::Data || field == Field::Resource) crc_ = 0;
    storedCrc_ = 0;
}

void TIdDecoderBinHex4::PutExpanded(unsigned char byte, std::size_t position, SinkBuffer& out) {
    switch (field_) {
    case Field::NameLength:
        header_[headerUsed_++] = byte;
        crc_ = CrcByte(0, byte);
        field_ = Field::Header;
        // The largest name length, 255, makes 1 + 255 + 19 = 275 header bytes, exactly the size of
        // header_.
        fieldLeft_ = byte + kHeaderAfterName;
        return;
    case Field::Header:
        header_[headerUsed_++] = byte;
        crc_ = CrcByte(crc_, byte);
        if (--fieldLeft_ == 0) {
            // The two lengths are the last eight header bytes wherever the name ends: a
            // 5-character name gives 25 bytes, with the lengths at 17 and 21.
            const unsigned char* lengths = header_ + headerUsed_ - 8;
            dataLength_ = BigEndian32(lengths);
            resourceLength_ = BigEndian32(lengths + 4);
            const std::uint16_t headerCrc = crc_;
            StartField(Field::HeaderCrc, 2);
            crc_ = headerCrc;
        }
        return;
    case Field::Data:
    case Field::Resource: {
        crc_ = CrcByte(crc_, byte);
        // The data fork is written; the resource fork only when there is no data fork.
        if (field_ == Field::Data || dataLength_ == 0) out.Put(static_cast<char>(byte));
        // The fork's CRC stays in crc_ until its two stored bytes are read.
        if (--fieldLeft_ == 0) StartField(field_ == Field::Data ? Field::DataCrc : Field::ResourceCrc, 2);
        return;
    }
    case Field::HeaderCrc:
    case Field::DataCrc:
    case Field::ResourceCrc:
        storedCrc_ = static_cast<std::uint16_t>((storedCrc_ << 8) | byte);
        if (--fieldLeft_ > 0) return;
        if (storedCrc_ != crc_) NoteError(position, "CRC does not match");
        if (field_ == Field::HeaderCrc) {
            // An empty fork is passed over at once, since counting fieldLeft_ down from 0 would
            // wrap around. Its CRC field still follows, and crc_ is then 0, the value expected
            // there.
            StartField(Field::Data, dataLength_);
            if (dataLength_ == 0) StartField(Field::DataCrc, 2);
        } else if (field_ == Field::DataCrc) {
            StartField(Field::Resource, resourceLength_);
            if (resourceLength_ == 0) StartField(Field::ResourceCrc, 2);
        } else {
            field_ = Field::Done;
        }
        return;
    case Field::Done:
        return; // what follows the forks is not part of the file
    }
}

void TIdDecoderBinHex4::PutDecoded(unsigned char byte, std::size_t position, SinkBuffer& out) {
    // The byte after a marker is a count, and 0 stands for a literal 0x90. The count includes the
    // byte already written: 0x41 0x90 0x05 gives five 0x41 in all, so four are added here.
    if (runMarker_) {
        runMarker_ = false;
        if (byte == 0) {
            lastByte_ = kRunMarker;
            PutExpanded(kRunMarker, position, out);
            return;
        }
        if (lastByte_ < 0) {
            NoteError(position, "run without a byte to repeat");
            return;
        }
        // A run repeats the byte before it; it can never outgrow the fork it
        // is in, since every field stops taking bytes at its length.
        for (int n = byte - 1; n > 0 && field_ != Field::Done; --n)
            PutExpanded(static_cast<unsigned char>(lastByte_), position, out);
        return;
    }
    if (byte == kRunMarker) {
        runMarker_ = true;
        return;
    }
    lastByte_ = byte;
    PutExpanded(byte, position, out);
}

void TIdDecoderBinHex4::Decode(std::string_view input) {
    SinkBuffer out(Sink());
    for (std::size_t i = 0; i < input.size() && phase_ != Phase::AfterText; ++i) {
        const char c = input[i];
        const std::size_t position = consumed_ + i;
        // Everything up to the first colon, such as the banner line, is dropped.
        if (phase_ == Phase::BeforeText) {
            if (c == ':') phase_ = Phase::Text;
            continue;
        }
        if (c == ':') {
            phase_ = Phase::AfterText;
            break;
        }
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        const std::uint8_t v = kBinHexAlphabet.Value(c);
        if (v == CoderAlphabet::kInvalid) {
            NoteError(position, "character outside the BinHex alphabet");
            continue;
        }
        // With 2, 3 or 4 characters read, acc_ holds 12, 18 or 24 bits and the shift is 4, 2 or 0.
        // Values 1 and 2 make 66, and 66 >> 4 gives the byte 4.
        acc_ = (acc_ << 6) | v;
        // Every character after the first of a group completes one more byte.
        if (have_ > 0) PutDecoded(static_cast<unsigned char>(acc_ >> (2 * (3 - have_))), position, out);
        if (++have_ == 4) {
            have_ = 0;
            acc_ = 0;
        }
    }
    // Counts the whole piece, even what follows the closing colon, so noted positions run on
    // across pieces.
    consumed_ += input.size();
    out.Flush();
}

void TIdDecoderBinHex4::DecodeEnd() {
    // Kept because Reset overwrites phase_, and the reset must come before the throws so that the
    // decoder starts afresh after an error too. Text that stops at the resource fork's CRC is
    // accepted without a note.
    const Phase phase = phase_;
    if (phase == Phase::AfterText && field_ != Field::Done && field_ != Field::ResourceCrc)
        NoteError(consumed_, "text shorter than the lengths in its header");
    Reset();
    if (phase == Phase::BeforeText)
        throw EIdMissingColon("Block passed to TIdDecoderBinHex4.Decode is missing a starting colon :");
    if (phase == Phase::Text)
        throw EIdMissingColon("Block passed to TIdDecoderBinHex4.Decode is missing a terminating colon :");
}

void TIdEncoderBinHex4::EncodeFile(std::string_view fileName, std::string_view data, ByteSink& dest) {
    // The length is stored in one byte, so a longer name is cut.
    const std::string_view name = fileName.substr(0, 255);
    std::string header;
    header += static_cast<char>(name.size());
    header += name;
    header += '\0';         // version
    header.append(8, ' ');  // type and creator
    header.append(2, '\0'); // flags
    const auto length = static_cast<std::uint32_t>(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        header += static_cast<char>(length >> shift);
    header.append(4, '\0'); // resource fork length
    std::string binary;
    binary.reserve(header.size() + data.size() + data.size() / 64 + 8);
    const auto appendCrc = [&binary](std::uint16_t crc) {
        binary += static_cast<char>(crc >> 8);
        binary += static_cast<char>(crc & 0xFF);
    };
    binary += header;
    appendCrc(BinHexCrc(header));
    binary += data;
    appendCrc(BinHexCrc(data));
    appendCrc(0); // the empty resource fork's CRC: decoders expect all three
    std::string stuffed;
    stuffed.reserve(binary.size() + binary.size() / 64 + 3);
    // Escaping covers the header and the CRCs as well, because the decoder expands runs before it
    // looks at fields.
    for (const char c : binary) {
        stuffed += c;
        if (static_cast<unsigned char>(c) == kRunMarker) stuffed += '\0';
    }
    // Fills the last group of three: 100 bytes get two zeros, 99 get none. The decoder ignores
    // them, as they come after the last CRC.
    stuffed.append((3 - stuffed.size() % 3) % 3, '\0');

    std::string text = ":";
    text.reserve(stuffed.size() / 3 * 4 + 2);
    for (std::size_t i = 0; i < stuffed.size(); i += 3) {
        char group[4];
        EncodeGroup(kBinHexAlphabet, reinterpret_cast<const unsigned char*>(stuffed.data() + i), group);
        text.append(group, 4);
    }
    text += ':';
    SinkBuffer out(dest);
    out.Put("(This file must be converted with BinHex 4.0)\r\n");
    // The colons count towards the 64 characters, and the last line may be shorter.
    for (std::size_t i = 0; i < text.size(); i += 64) {
        out.Put(std::string_view(text).substr(i, 64));
        out.Put("\r\n");
    }
    out.Flush();
}

} // namespace zora

#pragma once
// BinHex 4.0: a Macintosh file (name, data fork, resource fork) as text
// between two colons, with run-length compression and CRC checks.

#include "maillib/coders/coder.h"

#include <cstdint>

namespace zora {

// The CRC-16 of BinHex 4.0 (polynomial 0x1021, start 0, as XMODEM).
std::uint16_t BinHexCrc(std::string_view bytes, std::uint16_t crc = 0);

// Writes the data fork of a BinHex 4.0 text (the resource fork when the data
// fork is empty), fed in pieces of any size. Output is bounded by the input:
// the lengths in the header and the run counts can cost no more than the
// bytes that follow them hold. A CRC that does not match is noted; the bytes
// are written all the same.
class TIdDecoderBinHex4 final : public TIdDecoder {
public:
    void Decode(std::string_view input) override;
    // Throws EIdMissingColon when the text had no starting or no terminating colon.
    void DecodeEnd() override;

protected:
    void Reset() override;

private:
    enum class Phase { BeforeText, Text, AfterText };
    enum class Field { NameLength, Header, HeaderCrc, Data, DataCrc, Resource, ResourceCrc, Done };

    void PutDecoded(unsigned char byte, std::size_t position, SinkBuffer& out);  // after 4-to-3
    void PutExpanded(unsigned char byte, std::size_t position, SinkBuffer& out); // after run expansion
    void StartField(Field field, std::uint32_t length);

    Phase phase_ = Phase::BeforeText;
    std::uint32_t acc_ = 0;
    int have_ = 0;
    bool runMarker_ = false;
    int lastByte_ = -1; // the byte a run repeats; -1 before the first
    Field field_ = Field::NameLength;
    std::uint32_t fieldLeft_ = 0;
    std::uint32_t dataLength_ = 0;
    std::uint32_t resourceLength_ = 0;
    std::uint16_t crc_ = 0;
    std::uint16_t storedCrc_ = 0;
    unsigned char header_[1 + 255 + 1 + 8 + 2 + 4 + 4] = {};
    std::size_t headerUsed_ = 0;
};

class TIdEncoderBinHex4 {
public:
    // The whole BinHex 4.0 text of one file: the banner line, then the text in
    // lines of 64 characters, each ended by CR LF.
    static void EncodeFile(std::string_view fileName, std::string_view data, ByteSink& dest);
};

} // namespace zora

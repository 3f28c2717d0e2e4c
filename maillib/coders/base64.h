#pragma once
// Base64 ("MIME"): the transfer encoding of attachments and encoded words.

#include "maillib/coders/coder.h"

#include <cstdint>

namespace zora {

// Decodes Base64 from pieces of any size: a group cut between two pieces (or
// two lines) is carried over. Blanks and line breaks are skipped; other
// characters outside the alphabet are skipped and noted. A pad "=" ends its
// group, and decoding goes on after it. An unpadded last group still gives the
// bytes it holds (noted); a single character left at the end gives none.
class TIdDecoderMIME final : public TIdDecoder {
public:
    void Decode(std::string_view input) override;
    void DecodeEnd() override;

protected:
    void Reset() override;

private:
    std::uint32_t acc_ = 0; // the 6-bit values of the open group
    int have_ = 0;          // how many it holds, 0..3
};

// Encodes Base64, "=" padded. With a line length (a multiple of 4, 76 for
// mail bodies), every line, the last one too, ends with CR LF.
class TIdEncoderMIME final : public TIdEncoder {
public:
    explicit TIdEncoderMIME(std::size_t lineLength = 0) : lineLength_(lineLength) {}

    void Encode(std::string_view input) override;
    void EncodeEnd() override;

protected:
    void Reset() override;

private:
    void PutGroups(SinkBuffer& out, const unsigned char* in, std::size_t groups);

    std::size_t lineLength_;
    std::size_t column_ = 0;
    unsigned char held_[3] = {};
    int heldCount_ = 0;
};

} // namespace zora

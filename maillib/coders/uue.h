#pragma once
// UUE and XXE: lines that begin with a character giving their byte count,
// followed by the bytes in the 3-to-4 code of their alphabet.

#include "maillib/coders/alphabet.h"
#include "maillib/coders/coder.h"

namespace zora {

// Decodes the data lines of a section (without its "begin" and "end" lines),
// fed in pieces of any size. A line shorter than its count says (blanks at the
// end of a line get lost in transit) is filled up with zero bits; characters
// after the count are ignored; a character outside the alphabet counts as 0.
// Both are noted.
class TIdDecoder00E : public TIdDecoder {
public:
    void Decode(std::string_view input) override;
    void DecodeEnd() override;

protected:
    TIdDecoder00E(const CoderAlphabet& alphabet, int alsoZero) : alphabet_(alphabet), alsoZero_(alsoZero) {}
    void Reset() override;

private:
    void EndOfLine(std::size_t position, SinkBuffer& out);
    void PutGroup(SinkBuffer& out);

    const CoderAlphabet& alphabet_;
    int alsoZero_; // a character outside the alphabet that also stands for 0; -1 for none
    bool atLineStart_ = true;
    int remaining_ = 0; // bytes the line still owes
    std::uint32_t acc_ = 0;
    int have_ = 0;
};

class TIdDecoderUUE final : public TIdDecoder00E {
public:
    TIdDecoderUUE() : TIdDecoder00E(kUueAlphabet, ' ') {}
};

class TIdDecoderXXE final : public TIdDecoder00E {
public:
    TIdDecoderXXE() : TIdDecoder00E(kXxeAlphabet, -1) {}
};

// Encodes lines of 45 bytes: the count character, the groups (the last one
// filled up with the fill character), CR LF.
class TIdEncoder00E : public TIdEncoder {
public:
    static constexpr std::size_t kLineBytes = 45;

    void Encode(std::string_view input) override;
    void EncodeEnd() override;
    // The character that stands for 0; a line of it alone ends a section.
    char FillChar() const { return alphabet_.Char(0); }

protected:
    explicit TIdEncoder00E(const CoderAlphabet& alphabet) : alphabet_(alphabet) {}
    void Reset() override { heldCount_ = 0; }

private:
    void PutLine(const unsigned char* bytes, std::size_t count, SinkBuffer& out);

    const CoderAlphabet& alphabet_;
    unsigned char held_[kLineBytes] = {};
    std::size_t heldCount_ = 0;
};

class TIdEncoderUUE final : public TIdEncoder00E {
public:
    TIdEncoderUUE() : TIdEncoder00E(kUueAlphabet) {}
};

class TIdEncoderXXE final : public TIdEncoder00E {
public:
    TIdEncoderXXE() : TIdEncoder00E(kXxeAlphabet) {}
};

} // namespace zora

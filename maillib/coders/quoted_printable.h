#pragma once
// Quoted-printable: the transfer encoding of text with a few 8-bit bytes.

#include "maillib/coders/coder.h"
#include "maillib/mail_text.h"

#include <string>

namespace zora {

// Writes "=" and the two upper-case hexadecimal digits of a byte at out.
inline void WriteEscape(unsigned char byte, char* out) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out[0] = '=';
    out[1] = kDigits[byte >> 4];
    out[2] = kDigits[byte & 15];
}

// Decodes quoted-printable from pieces of any size. Blanks at the end of a
// line are dropped; "=" and two hexadecimal digits (either case) give a byte;
// "=" at the end of a line joins it to the next. An "=" followed by anything
// else is kept as it stands, with what follows, and noted. Line breaks pass
// unchanged.
class TIdDecoderQuotedPrintable final : public TIdDecoder {
public:
    void Decode(std::string_view input) override;
    void DecodeEnd() override;

protected:
    void Reset() override;

private:
    enum class State { Text, Equals, EqualsHex, SoftBreakCr };
    void Step(char c, std::size_t position, SinkBuffer& out);
    void FlushBlanks(SinkBuffer& out);

    State state_ = State::Text;
    char firstHex_ = 0;
    std::size_t equalsPosition_ = 0;
    std::size_t blanksPosition_ = 0;
    std::string blanks_; // blanks not yet known to be inside a line
};

// Encodes quoted-printable. The source is cut into lines at LF, CR or CR LF;
// each gives output lines ended by CR LF: bytes 33-60 and 62-126 stay, except
// a "." that begins an output line; a blank stays unless it ends its line;
// everything else is "=" and two upper-case hexadecimal digits. Once a line
// holds 70 characters it is broken with "=".
class TIdEncoderQuotedPrintable final : public TIdEncoder {
public:
    // Where the encoder stands in its current line.
    struct LineState {
        std::size_t column = 0;
        bool inLine = false;  // source bytes seen since the last line break
        bool afterCr = false; // the last byte was CR: an LF now belongs to it
        int heldBlank = -1;   // a blank whose line may end right after it
    };
    void Encode(std::string_view input) override;
    void EncodeEnd() override;

protected:
    void Reset() override;

private:
    // A held blank and the byte after it, each escaped and followed by a soft break.
    static constexpr std::size_t kMaxOutputPerByte = 12;

    LineState state_;
};

} // namespace zora

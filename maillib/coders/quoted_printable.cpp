#include "maillib/coders/quoted_printable.h"

#include <array>

namespace zora {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

constexpr std::array<bool, 256> MakeLiteral() {
    std::array<bool, 256> t{};
    for (int c = 33; c <= 126; ++c)
        t[static_cast<std::size_t>(c)] = c != '=';
    return t;
}
// The bytes the encoder writes as they are.
constexpr std::array<bool, 256> kLiteral = MakeLiteral();

// Copies plain text from in[i] on and decodes its escapes and soft breaks,
// dropping blanks before line breaks. Blanks at the very end of what it
// copied may still end their line, and an "=" it cannot judge within the
// piece goes to the caller too. Returns where it stopped.
std::size_t CopyText(std::string_view in, std::size_t i, SinkBuffer& out) {
    const std::size_t n = in.size();
    while (i < n) {
        const std::size_t stop = i + std::min<std::size_t>(n - i, 8192);
        char* const o = out.Reserve(stop - i);
        std::size_t k = 0;
        std::size_t keep = 0; // what may no longer be dropped: decoded bytes and what a soft break ended
        while (i < stop) {
            const char c = in[i];
            if (c == '=') {
                if (i + 2 >= stop) break;
                const int high = HexDigitValue(in[i + 1]), low = HexDigitValue(in[i + 2]);
                if (high >= 0 && low >= 0) {
                    o[k++] = static_cast<char>(high * 16 + low);
                    keep = k;
                    i += 3;
                } else if (in[i + 1] == '\r' && in[i + 2] == '\n') {
                    keep = k; // blanks before a soft break stand inside the line
                    i += 3;
                } else {
                    break;
                }
                continue;
            }
            if (c == '\r' || c == '\n') {
                while (k > keep && IsBlank(o[k - 1]))
                    --k;
            }
            o[k++] = c;
            ++i;
        }
        std::size_t back = 0;
        while (k > keep && IsBlank(o[k - 1])) {
            --k;
            ++back;
        }
        i -= back;
        out.Commit(k);
        if (i < stop) return i;
    }
    return i;
}

} // namespace

void TIdDecoderQuotedPrintable::Reset() {
    state_ = State::Text;
    blanks_.clear();
}

void TIdDecoderQuotedPrintable::FlushBlanks(SinkBuffer& out) {
    if (blanks_.empty()) return;
    // The blanks are inside the line after all: they are text, and they end
    // an "=" that waited for its digits.
    for (std::size_t i = 0; i < blanks_.size(); ++i)
        Step(blanks_[i], blanksPosition_ + i, out);
    blanks_.clear();
}

void TIdDecoderQuotedPrintable::Step(char c, std::size_t position, SinkBuffer& out) {
    switch (state_) {
    case State::SoftBreakCr:
        state_ = State::Text;
        if (c == '\n') return;
        break;
    case State::Equals:
        if (HexDigitValue(c) >= 0) {
            firstHex_ = c;
            state_ = State::EqualsHex;
            return;
        }
        if (c == '\r' || c == '\n') { // a soft line break
            state_ = c == '\r' ? State::SoftBreakCr : State::Text;
            return;
        }
        NoteError(equalsPosition_, "\"=\" not followed by two hexadecimal digits");
        out.Put('=');
        state_ = State::Text;
        break;
    case State::EqualsHex:
        state_ = State::Text;
        if (HexDigitValue(c) >= 0) {
            out.Put(static_cast<char>(HexDigitValue(firstHex_) * 16 + HexDigitValue(c)));
            return;
        }
        NoteError(equalsPosition_, "\"=\" not followed by two hexadecimal digits");
        out.Put('=');
        out.Put(firstHex_);
        break;
    case State::Text:
        break;
    }
    if (c == '=') {
        state_ = State::Equals;
        equalsPosition_ = position;
    } else {
        out.Put(c);
    }
}

void TIdDecoderQuotedPrintable::Decode(std::string_view input) {
    SinkBuffer out(Sink());
    const std::size_t n = input.size();
    std::size_t i = 0;
    while (i < n) {
        if (state_ == State::Text && blanks_.empty()) {
            i = CopyText(input, i, out);
            if (i == n) break;
        }
        // An "=", or a blank that may end its line, or a byte after either.
        const char c = input[i];
        if (IsBlank(c)) {
            if (blanks_.empty()) blanksPosition_ = consumed_ + i;
            blanks_ += c;
        } else {
            if (IsLineBreak(c))
                blanks_.clear(); // blanks at the end of a line are not part of it
            else
                FlushBlanks(out);
            Step(c, consumed_ + i, out);
        }
        ++i;
    }
    consumed_ += n;
    out.Flush();
}

void TIdDecoderQuotedPrintable::DecodeEnd() {
    SinkBuffer out(Sink());
    blanks_.clear();
    if (state_ == State::EqualsHex) {
        NoteError(equalsPosition_, "\"=\" not followed by two hexadecimal digits");
        out.Put('=');
        out.Put(firstHex_);
    }
    // An "=" at the very end is a soft break before nothing.
    out.Flush();
    Reset();
}

void TIdEncoderQuotedPrintable::Reset() {
    state_ = {};
}

namespace {

using LineState = TIdEncoderQuotedPrintable::LineState;

// Writes one source byte into o at k; breaks the line softly once it holds 70.
inline void PutChar(LineState& s, unsigned char c, bool endsLine, char* o, std::size_t& k) {
    const bool blank = c == ' ' || c == '\t';
    if ((kLiteral[c] && (c != '.' || s.column != 0)) || (blank && !endsLine)) {
        o[k++] = static_cast<char>(c);
        s.column += 1;
    } else {
        WriteEscape(c, o + k);
        k += 3;
        s.column += 3;
    }
    if (s.column >= 70) {
        o[k++] = '=';
        o[k++] = '\r';
        o[k++] = '\n';
        s.column = 0;
    }
}

inline void EndLine(LineState& s, char* o, std::size_t& k) {
    if (s.heldBlank >= 0) PutChar(s, static_cast<unsigned char>(s.heldBlank), true, o, k);
    s.heldBlank = -1;
    o[k++] = '\r';
    o[k++] = '\n';
    s.column = 0;
    s.inLine = false;
}

} // namespace

void TIdEncoderQuotedPrintable::Encode(std::string_view input) {
    SinkBuffer out(Sink());
    LineState s = state_; // a local copy stays in registers while bytes are written
    const std::size_t n = input.size();
    std::size_t i = 0;
    while (i < n) {
        const std::size_t stop = i + std::min<std::size_t>(n - i, 1024);
        char* const o = out.Reserve((stop - i) * kMaxOutputPerByte);
        std::size_t k = 0;
        for (; i < stop; ++i) {
            const auto c = static_cast<unsigned char>(input[i]);
            if (s.heldBlank < 0 && kLiteral[c] && s.column > 0 && s.column < 69) {
                o[k++] = static_cast<char>(c); // the common case: a plain byte inside a line
                ++s.column;
                s.afterCr = false;
                continue;
            }
            if (c == '\n' && s.afterCr) {
                s.afterCr = false;
                continue;
            }
            s.afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                EndLine(s, o, k);
                continue;
            }
            // A held blank is not the last of its line: a byte follows.
            if (s.heldBlank >= 0) PutChar(s, static_cast<unsigned char>(s.heldBlank), false, o, k);
            s.heldBlank = -1;
            s.inLine = true;
            if (c == ' ' || c == '\t')
                s.heldBlank = c;
            else
                PutChar(s, c, false, o, k);
        }
        out.Commit(k);
    }
    state_ = s;
    out.Flush();
}

void TIdEncoderQuotedPrintable::EncodeEnd() {
    SinkBuffer out(Sink());
    char* const o = out.Reserve(kMaxOutputPerByte);
    std::size_t k = 0;
    if (state_.inLine) EndLine(state_, o, k);
    out.Commit(k);
    out.Flush();
    Reset();
}

} // namespace zora

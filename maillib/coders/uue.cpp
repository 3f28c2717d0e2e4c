/*
 * Turns count-prefixed text lines into bytes and back, keeping state between calls so that input
 * may be cut anywhere. Decoding takes a line's first character as its byte count, then gathers
 * 6-bit values in fours and writes up to three bytes for each group. Encoding holds an incomplete
 * line until more input fills it or the end step writes it short.
 */
#include "maillib/coders/uue.h"

#include <algorithm>
#include <cstring>

namespace zora {

void TIdDecoder00E::Reset() {
    atLineStart_ = true;
    remaining_ = 0;
    acc_ = 0;
    have_ = 0;
}

// The count cuts the last group short: with remaining_ at 1, only the top byte (shift 16) is
// written.
void TIdDecoder00E::PutGroup(SinkBuffer& out) {
    for (int shift = 16; shift >= 0 && remaining_ > 0; shift -= 8, --remaining_)
        out.Put(static_cast<char>(acc_ >> shift));
    acc_ = 0;
    have_ = 0;
}

void TIdDecoder00E::EndOfLine(std::size_t position, SinkBuffer& out) {
    if (remaining_ > 0) {
        NoteError(position, "line shorter than its count");
        // With a count of 3 and two characters read, two zero shifts fill the group and PutGroup
        // writes the three bytes owed.
        while (remaining_ > 0) {
            acc_ <<= 6;
            if (++have_ == 4) PutGroup(out);
        }
    }
    // The LF of a CR LF arrives here with nothing owed, so it does no harm.
    Reset();
}

void TIdDecoder00E::Decode(std::string_view input) {
    SinkBuffer out(Sink());
    for (std::size_t i = 0; i < input.size(); ++i) {
        const char c = input[i];
        if (c == '\r' || c == '\n') {
            EndOfLine(consumed_ + i, out);
            continue;
        }
        if (!atLineStart_ && remaining_ == 0) continue; // beyond the count
        // The cast keeps bytes from 128 up positive, so none can match an alsoZero_ of -1.
        std::uint8_t v = static_cast<unsigned char>(c) == alsoZero_ ? 0 : alphabet_.Value(c);
        if (v == CoderAlphabet::kInvalid) {
            NoteError(consumed_ + i, "character outside the alphabet");
            v = 0;
        }
        if (atLineStart_) {
            atLineStart_ = false;
            remaining_ = v;
            continue;
        }
        acc_ = (acc_ << 6) | v;
        if (++have_ == 4) PutGroup(out);
    }
    consumed_ += input.size();
    out.Flush();
}

void TIdDecoder00E::DecodeEnd() {
    SinkBuffer out(Sink());
    EndOfLine(consumed_, out);
    out.Flush();
}

void TIdEncoder00E::PutLine(const unsigned char* bytes, std::size_t count, SinkBuffer& out) {
    char* o = out.Reserve(1 + (kLineBytes / 3) * 4 + 2);
    char* start = o;
    *o++ = alphabet_.Char(static_cast<unsigned>(count));
    std::size_t i = 0;
    for (; i + 3 <= count; i += 3, o += 4)
        EncodeGroup(alphabet_, bytes + i, o);
    // One byte left over gives two coded and two fill characters; two bytes give three and one.
    if (i < count) {
        unsigned char last[3] = {bytes[i], static_cast<unsigned char>(i + 1 < count ? bytes[i + 1] : 0), 0};
        EncodeGroup(alphabet_, last, o);
        o[3] = FillChar();
        if (i + 1 == count) o[2] = FillChar();
        o += 4;
    }
    *o++ = '\r';
    *o++ = '\n';
    out.Commit(static_cast<std::size_t>(o - start));
}

void TIdEncoder00E::Encode(std::string_view input) {
    SinkBuffer out(Sink());
    const auto* in = reinterpret_cast<const unsigned char*>(input.data());
    std::size_t size = input.size();
    if (heldCount_ > 0) {
        // With 40 bytes held and 10 fed, 5 complete the line and the last 5 are held again.
        const std::size_t take = std::min(size, kLineBytes - heldCount_);
        if (take > 0) std::memcpy(held_ + heldCount_, in, take);
        heldCount_ += take;
        in += take;
        size -= take;
        if (heldCount_ < kLineBytes) {
            out.Flush();
            return;
        }
        PutLine(held_, kLineBytes, out);
        heldCount_ = 0;
    }
    for (; size >= kLineBytes; in += kLineBytes, size -= kLineBytes)
        PutLine(in, kLineBytes, out);
    if (size > 0) std::memcpy(held_, in, size);
    heldCount_ = size;
    out.Flush();
}

void TIdEncoder00E::EncodeEnd() {
    SinkBuffer out(Sink());
    if (heldCount_ > 0) PutLine(held_, heldCount_, out);
    out.Flush();
    Reset();
}

} // namespace zora

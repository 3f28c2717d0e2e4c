/*
 * Turns header text with encoded words into raw bytes and back, and writes the addresses of a
 * header. Decoding looks for the next known prefix, copies what lies before it and appends the
 * decoded data. Encoding splits the text at blanks, gathers neighbouring words that need it into a
 * stretch and passes the stretch in small pieces to a writer that opens and closes encoded words.
 * The two meet in EncodeHeader, which decodes its own input to learn whether plain text would be
 * misread. Nothing is kept between calls, though an address item may have its name filled in.
 */
#include "maillib/encoded_words.h"

#include "core/ascii.h"
#include "core/iso2022jp.h"
#include "maillib/address_list.h"
#include "maillib/coders/base64.h"
#include "maillib/coders/quoted_printable.h"
#include "maillib/mail_text.h"

#include <bitset>

namespace zora {

namespace {

constexpr std::size_t kMaxEncodedWord = 75;
constexpr std::string_view kAddressNameSpecials = "()[]<>:;.,@\\\"";

bool IsHeaderBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The next word of a header text: blanks from where the search began up to
// start, the word from start to end.
struct Word {
    std::size_t start, end;
};
// At the end of the text, or when nothing but blanks is left, start equals end; the loops in
// EncodeHeader rely on such an empty word to finish.
Word NextWord(std::string_view s, std::size_t from) {
    Word w{from, from};
    while (w.start < s.size() && IsHeaderBlank(s[w.start]))
        ++w.start;
    w.end = w.start;
    while (w.end < s.size() && !IsHeaderBlank(s[w.end]))
        ++w.end;
    return w;
}

std::string DecodeQ(std::string_view data) {
    std::string out;
    out.reserve(data.size());
    for (std::size_t i = 0; i < data.size(); ++i) {
        const char c = data[i];
        if (c == '_') {
            out += ' ';
        } else if (c == '=' && i + 2 < data.size() && HexDigitValue(data[i + 1]) >= 0 &&
                   HexDigitValue(data[i + 2]) >= 0) {
            // For =E9 the digits 14 and 9 give 14 * 16 + 9 = 233; both digits are then skipped.
            out += static_cast<char>(HexDigitValue(data[i + 1]) * 16 + HexDigitValue(data[i + 2]));
            i += 2;
        } else {
            out += c; // also an "=" without two hexadecimal digits
        }
    }
    return out;
}

// The start of the next encoded word of a decoded charset at or after from.
std::size_t FindWordStart(std::string_view text, std::size_t from) {
    std::size_t best = std::string_view::npos;
    for (const std::string_view prefix : {"=?ISO", "=?WINDOWS", "=?KOI8"}) {
        const std::size_t at = FindIgnoreCase(text, prefix, from);
        if (at < best) best = at;
    }
    return best;
}

struct EncodedWord {
    std::string_view charset, data;
    char letter = 0;
    std::size_t end = 0; // after "?="
};

[[nodiscard]] bool ParseEncodedWord(std::string_view text, std::size_t start, EncodedWord& word) {
    // Five characters cover the shortest prefix, =?ISO, so the search begins inside the charset
    // and not at the opening question mark.
    const std::size_t q2 = text.find('?', start + 5);
    if (q2 == std::string_view::npos || q2 + 1 >= text.size()) return false;
    const std::size_t q3 = text.find('?', q2 + 2);
    if (q3 == std::string_view::npos) return false;
    if (text.substr(start, q3 - start).find_first_of("\r\n \t") != std::string_view::npos) return false;
    // Starting after q3 matters for Q data such as ?Q?=E9?=, where the third question mark and the
    // first equals sign would otherwise be taken for the end.
    const std::size_t close = text.find("?=", q3 + 1);
    if (close == std::string_view::npos) return false;
    // Unlike the test before it, this one lets a space pass, so data such as Q?a b?= is still
    // decoded while a tab or line break is not.
    if (text.substr(start, close - start).find_first_of("\t\r\n") != std::string_view::npos) return false;
    word.charset = text.substr(start + 2, q2 - start - 2);
    word.letter = text[q2 + 1];
    word.data = text.substr(q3 + 1, close - q3 - 1);
    word.end = close + 2;
    return true;
}

using CharSet = std::bitset<256>;

CharSet ControlAnd8Bit(std::string_view specials) {
    CharSet set;
    for (int c = 0; c < 32; ++c)
        set.set(static_cast<std::size_t>(c));
    for (int c = 127; c < 256; ++c)
        set.set(static_cast<std::size_t>(c));
    for (const char c : specials)
        set.set(static_cast<unsigned char>(c));
    return set;
}

bool Holds(const CharSet& set, std::string_view text) {
    for (const char c : text) {
        if (set.test(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

// Writes the encoded words of one stretch, each at most 75 characters long.
class WordWriter {
public:
    WordWriter(std::string& out, std::string_view charset, char letter)
        : out_(out), opening_("=?" + std::string(charset) + "?" + std::string(1, letter) + "?") {}

    // A piece is written whole, so callers hand over a complete =XX escape or base64 group and
    // each encoded word can be decoded alone.
    void Piece(std::string_view piece) {
        if (length_ == 0)
            Open();
        else if (length_ + piece.size() > kMaxEncodedWord) {
            out_ += "?=\r\n ";
            Open();
        }
        out_ += piece;
        length_ += piece.size();
    }
    void Close() {
        if (length_ != 0) out_ += "?=";
        length_ = 0;
    }

private:
    void Open() {
        out_ += opening_;
        // The 2 reserves room for the closing ?=. With ISO-8859-1 and Q the opening takes 15
        // characters, length_ starts at 17 and 58 are left for data.
        length_ = opening_.size() + 2;
    }

    std::string& out_;
    std::string opening_;
    std::size_t length_ = 0;
};

void EncodeStretch(std::string_view stretch, const CharSet& qEscapes, char letter, std::string_view charset,
                   std::string& out) {
    WordWriter words(out, charset, letter);
    if (AsciiUpper(letter) == 'Q') {
        for (const char c : stretch) {
            const auto b = static_cast<unsigned char>(c);
            char piece[3] = {c};
            std::size_t length = 1;
            // A space becomes an underscore, and a real underscore is in qEscapes and goes out as
            // =5F, so DecodeQ can tell them apart.
            if (c == ' ') {
                piece[0] = '_';
            } else if (qEscapes.test(b)) {
                WriteEscape(b, piece);
                length = 3;
            }
            words.Piece(std::string_view(piece, length));
        }
    } else {
        const std::string encoded = TIdEncoderMIME().EncodeString(stretch);
        for (std::size_t i = 0; i < encoded.size(); i += 4)
            words.Piece(std::string_view(encoded).substr(i, 4));
    }
    words.Close();
}

} // namespace

std::string DecodeHeader(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    bool previousDecoded = false;
    for (std::size_t start = FindWordStart(text, 0); start != std::string_view::npos;
         start = FindWordStart(text, pos)) {
        EncodedWord word;
        if (!ParseEncodedWord(text, start, word)) {
            // Copies up to and including the equals sign and searches on right behind it, so a
            // malformed word cannot stall the loop and a good one further on is still found.
            out.append(text.substr(pos, start + 1 - pos));
            pos = start + 1;
            previousDecoded = false;
            continue;
        }
        const std::string_view between = text.substr(pos, start - pos);
        bool onlyBlanks = true;
        for (const char c : between)
            onlyBlanks = onlyBlanks && IsHeaderBlank(c);
        // The line break and space that WordWriter puts between two encoded words vanish here,
        // while blanks next to plain text are kept.
        if (!(previousDecoded && onlyBlanks)) out.append(between);
        std::string decoded =
            AsciiUpper(word.letter) == 'Q' ? DecodeQ(word.data) : TIdDecoderMIME().DecodeString(word.data);
        if (AsciiEqualIgnoreCase(word.charset, "ISO-2022-JP")) decoded = Decode2022JP(decoded);
        out += decoded;
        pos = word.end;
        previousDecoded = true;
    }
    out.append(text.substr(pos));
    std::erase(out, '\0');
    return out;
}

std::string EncodeHeader(std::string_view text, std::string_view specials, char letter, TTransfer transfer,
                         std::string_view charset) {
    std::string source = transfer == TTransfer::iso2022jp ? Encode2022JP(text) : std::string(text);
    // The conversion has already happened, so with iso2022jp and letter 8 the caller gets the
    // converted bytes.
    if (letter == '8') return source;
    CharSet needsEncoding = ControlAnd8Bit(specials);
    // Text that already reads as an encoded word must not pass as one.
    if (DecodeHeader(source) != source) needsEncoding.set('=');
    // needsEncoding picks the words to encode, qEscapes the bytes to escape inside them: a
    // question mark does not cause encoding unless specials lists it, but within a Q word it could
    // end the data.
    CharSet qEscapes = ControlAnd8Bit(specials);
    for (const char c : {'?', '=', '_'})
        qEscapes.set(static_cast<unsigned char>(c));

    const auto needs = [&](std::string_view s, Word w) {
        return Holds(needsEncoding, s.substr(w.start, w.end - w.start));
    };
    std::string out;
    const std::string_view s = source;
    std::size_t i = 0;
    while (i < s.size()) {
        const Word word = NextWord(s, i);
        if (!needs(s, word)) {
            out.append(s.substr(i, word.end - i));
            i = word.end;
            continue;
        }
        // A stretch: this word and every following one that needs encoding,
        // with the blanks between them.
        out.append(s.substr(i, word.start - i));
        std::size_t stretchEnd = word.end;
        // Blanks between two encoded words are lost on decoding, so they must lie inside the
        // stretch. In "José García called" the first two words form one stretch and the third is
        // copied plain.
        for (Word next = NextWord(s, stretchEnd); next.start < next.end && needs(s, next);
             next = NextWord(s, stretchEnd))
            stretchEnd = next.end;
        EncodeStretch(s.substr(word.start, stretchEnd - word.start), qEscapes, letter, charset, out);
        i = stretchEnd;
    }
    return out;
}

std::string EncodeAddressItem(TIdEMailAddressItem& item, char letter, TTransfer transfer,
                              std::string_view charset, bool useAddressForMissingName) {
    // The fallback is written into the caller's item and stays there after the call.
    if (useAddressForMissingName && item.Name.empty()) item.Name = item.Address;
    if (item.Name.empty()) return item.Address;
    bool plain = true;
    for (const char c : item.Name)
        plain = plain && static_cast<unsigned char>(c) >= 32 && static_cast<unsigned char>(c) <= 126;
    std::string name;
    if (!plain) {
        // Words left unencoded stand here without quotes, so the specials of an address must force
        // encoding too.
        name = EncodeHeader(item.Name, kAddressNameSpecials, letter, transfer, charset);
    } else {
        name = "\"";
        for (const char c : item.Name) {
            if (c == '\\' || c == '"') name += '\\';
            name += c;
        }
        name += '"';
    }
    return name + " <" + item.Address + ">";
}

std::string EncodeAddress(TIdEMailAddressList& list, char letter, TTransfer transfer,
                          std::string_view charset, bool useAddressForMissingName) {
    std::string out;
    for (std::size_t i = 0; i < list.Count(); ++i) {
        if (i > 0) out += ", ";
        out += EncodeAddressItem(list[i], letter, transfer, charset, useAddressForMissingName);
    }
    return out;
}

} // namespace zora

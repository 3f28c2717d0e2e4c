/*
 * Turns vCard text into a VCard in fixed steps: physical lines are joined, each is split into
 * name, parameters and raw value, the value is decoded, and then its escapes are undone. The order
 * matters, since transfer encoding hides the charset bytes and the escapes are only readable once
 * both are decoded. ReadVCard drives the helpers and picks out the properties it knows; others are
 * passed over. No state is kept between calls.
 */
#include "addressbook/vcard_reader.h"

#include "core/ascii.h"
#include "core/charset_decoding.h"
#include "core/string_list.h"
#include "core/unicode.h"
#include "maillib/coders/base64.h"
#include "maillib/coders/quoted_printable.h"

namespace zora {

namespace {

// A line without a colon leaves Name empty, which matches no property in ReadVCard and is
// therefore skipped.
struct Property {
    std::string Name; // upper case, without its group
    bool QuotedPrintable = false;
    bool Base64 = false;
    std::string Charset;
    std::string Value; // as it stands
};

// Folded lines joined; a quoted-printable value whose line ends in "=" goes
// on in the next line (version 2.1 folds them so).
std::vector<std::string> UnfoldedLines(std::string_view text) {
    std::vector<std::string> lines;
    bool softBreak = false;
    for (std::string& line : SplitLines(text)) {
        // The very first line starts an entry even when it begins with a blank, because there is
        // nothing to join it to.
        if (!lines.empty() && (softBreak || line.starts_with(' ') || line.starts_with('\t'))) {
            if (softBreak) {
                // After a soft break the next line is added whole, leading blanks included, since
                // they belong to the value.
                lines.back().pop_back(); // the "="
                lines.back() += line;
            } else {
                // Ordinary folding removes exactly one blank: "TEL:12" followed by " 34" becomes
                // "TEL:1234".
                lines.back().append(line, 1);
            }
        } else {
            lines.push_back(std::move(line));
        }
        // Tested again after each join, so a value can run over several lines. Only the part
        // before the colon is searched for the encoding, which keeps the "=" padding of a Base64
        // value from counting as a soft break.
        const std::string& last = lines.back();
        const std::string head = AsciiUpperCase(last.substr(0, last.find(':')));
        softBreak = last.ends_with('=') && head.find("QUOTED-PRINTABLE") != std::string::npos;
    }
    return lines;
}

// Splits "item1.TEL;TYPE=home:123" into the name "TEL", one parameter and the value "123".
Property ParseLine(const std::string& line) {
    Property p;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return p;
    p.Value = line.substr(colon + 1);
    std::vector<std::string> parts;
    std::string head = line.substr(0, colon);
    for (std::size_t at = 0;;) {
        const std::size_t semi = head.find(';', at);
        // At the last part semi is npos; the length is then huge and substr cuts it at the end of
        // the head.
        parts.push_back(head.substr(at, semi - at));
        if (semi == std::string::npos) break;
        at = semi + 1;
    }
    p.Name = AsciiUpperCase(parts.front());
    if (const std::size_t dot = p.Name.rfind('.'); dot != std::string::npos) p.Name.erase(0, dot + 1);
    for (std::size_t i = 1; i < parts.size(); ++i) {
        // Parameters are compared in upper case, but the charset name is taken from the original
        // text, after the 8 characters of "CHARSET=".
        const std::string param = AsciiUpperCase(parts[i]);
        if (param == "QUOTED-PRINTABLE" || param == "ENCODING=QUOTED-PRINTABLE") p.QuotedPrintable = true;
        if (param == "BASE64" || param == "ENCODING=BASE64" || param == "ENCODING=B") p.Base64 = true;
        if (param.starts_with("CHARSET=")) p.Charset = parts[i].substr(8);
    }
    return p;
}

// Transfer decoding comes first because the charset describes the decoded bytes. Without a
// charset, valid UTF-8 stays as it is and other bytes are converted as ANSI.
std::string Decoded(const Property& p) {
    std::string bytes = p.Value;
    if (p.QuotedPrintable) bytes = TIdDecoderQuotedPrintable().DecodeString(bytes);
    if (p.Base64) bytes = TIdDecoderMIME().DecodeString(bytes);
    if (!p.Charset.empty()) return DecodeCharset(bytes, p.Charset);
    return IsValidUtf8(bytes) ? bytes : AnsiToUtf8(bytes);
}

// The value's components at unescaped ";", each with its escapes undone.
std::vector<std::string> Components(std::string_view value) {
    // Starting with one empty component means the result is never empty, so callers may read
    // element 0. The value "a\;b;c" gives "a;b" and "c"; a lone backslash at the very end is kept.
    std::vector<std::string> out(1);
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out.back() += (next == 'n' || next == 'N') ? '\n' : next;
        } else if (c == ';') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    return out;
}

// Follows the same escape rules as Components, but an unescaped ";" is ordinary text here, for
// properties with a single value.
std::string Unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            out += (next == 'n' || next == 'N') ? '\n' : next;
        } else {
            out += value[i];
        }
    }
    return out;
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n'))
        text.erase(0, 1);
    return text;
}

} // namespace

VCard ReadVCard(std::string_view text) {
    VCard card;
    bool inCard = false, ended = false, haveAddress = false;
    std::string names; // of N, given then family
    for (const std::string& line : UnfoldedLines(text)) {
        const Property p = ParseLine(line);
        if (p.Name == "BEGIN" && AsciiUpperCase(Trimmed(p.Value)) == "VCARD") {
            // Leaving here keeps ended false, so the card is marked as failed with the values read
            // so far.
            if (inCard) break; // a second card inside an unended one
            inCard = true;
            continue;
        }
        if (!inCard) continue;
        if (p.Name == "END") {
            ended = true;
            break;
        }
        const std::string value = Decoded(p);
        if (p.Name == "FN") {
            card.FormattedName = Trimmed(Unescaped(value));
        } else if (p.Name == "N") {
            const std::vector<std::string> parts = Components(value);
            // "Family;Given" gives "Given Family". With the family name alone, the leading space
            // is removed by Trimmed.
            const std::string given = parts.size() > 1 ? parts[1] : "";
            names = Trimmed(given + " " + parts[0]);
        } else if (p.Name == "EMAIL") {
            if (std::string mail = Trimmed(Unescaped(value)); !mail.empty()) card.Emails.push_back(mail);
        } else if (p.Name == "TEL") {
            std::string tel = Trimmed(Unescaped(value));
            if (tel.starts_with("tel:")) tel.erase(0, 4);
            if (!tel.empty()) card.Phones.push_back(tel);
        } else if (p.Name == "ADR" && !haveAddress) {
            haveAddress = true;
            std::vector<std::string> parts = Components(value);
            // A short address is padded to seven components so that the fixed places up to 6 can
            // be read; the missing ones come out empty.
            parts.resize(std::max<std::size_t>(parts.size(), 7));
            card.Street = Trimmed(parts[2]);
            card.Locality = Trimmed(parts[3]);
            card.PostalCode = Trimmed(parts[5]);
            card.Country = Trimmed(parts[6]);
        }
    }
    // Decided after the loop because N may stand before or after FN, and FN may be present but
    // blank.
    if (card.FormattedName.empty()) card.FormattedName = names;
    card.Failed = !ended;
    return card;
}

} // namespace zora

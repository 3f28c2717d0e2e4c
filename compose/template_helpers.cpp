/*
 * Turns the CC and BCC texts of a template into message recipients, places a quote prefix inside
 * HTML text and changes the case of word starts. The prefix is escaped once and then inserted by a
 * single forward scan that steps over what it has just put in.
 */
#include "compose/template_helpers.h"

#include "core/ascii.h"
#include "core/text_helpers.h"
#include "core/unicode_case.h"
#include "maillib/message.h"

#include <array>

namespace zora {

namespace {

// "a; b;;c" gives the entries "a", "b", "" and "c". A text that ends in ";" gets no further entry,
// since the rest is added only when it is not empty.
void AddPieces(TIdEMailAddressList& list, std::string_view text) {
    std::string piece;
    for (const char c : text) {
        if (c == ' ') continue;
        if (c == ';') {
            list.Add().Address = piece;
            piece.clear();
            continue;
        }
        piece += c;
    }
    if (!piece.empty()) list.Add().Address = piece;
}

// "&" goes first: done later, it would turn the "&lt;" made from "<" into "&amp;lt;".
std::string EscapedPrefix(std::string_view prefix) {
    std::string text = ReplaceText(prefix, "&", "&amp;");
    text = ReplaceText(text, "<", "&lt;");
    text = ReplaceText(text, ">", "&gt;");
    return ReplaceText(text, "\"", "&quot;");
}

constexpr std::array<std::string_view, 11> kLineTags = {"<p",  "<h1", "<h2", "<h3", "<h4", "<h5",
                                                        "<h6", "<br", "<hr", "<td", "<div"};

bool LineTagAt(std::string_view html, std::size_t at) {
    for (const std::string_view tag : kLineTags)
        if (AsciiStartsWithIgnoreCase(html.substr(at), tag)) return true;
    return false;
}

} // namespace

void AddCcBccLists(TIdMessage& message, std::string_view ccText, std::string_view bccText) {
    AddPieces(message.CCList, ccText);
    AddPieces(message.BccList, bccText);
}

std::string InsertIntoHtmlBody(std::string_view html, std::string_view prefix, bool raw) {
    const std::string inserted = raw ? std::string(prefix) : EscapedPrefix(prefix);
    std::string out(html);
    for (std::size_t at = 0; at + 3 < out.size();) {
        if (!LineTagAt(out, at)) {
            ++at;
            continue;
        }
        const std::size_t close = out.find('>', at + 2);
        if (close == std::string::npos) {
            // A tag with no ">" gets the prefix at the very end of the text, and the scan stops
            // there.
            out += inserted;
            break;
        }
        out.insert(close + 1, inserted);
        at = close + 1 + inserted.size();
    }
    return out;
}

void UpperCaseWordStarts(std::string& text) {
    text = ChangeCaseOfWordStarts(text, true);
}

void LowerCaseWordStarts(std::string& text) {
    text = ChangeCaseOfWordStarts(text, false);
}

} // namespace zora

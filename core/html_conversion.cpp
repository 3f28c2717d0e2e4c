#include "core/html_conversion.h"

#include "core/ascii.h"
#include "core/charset_decoding.h"
#include "core/file_helpers.h"
#include "core/settings_store.h"
#include "core/string_list.h"
#include "core/text_file.h"
#include "core/unicode.h"

#include <array>
#include <vector>

namespace zora {

namespace {

constexpr char kDq = '"';

// The named entities of the Latin-1 set, code points 161 to 255 in order.
constexpr std::array<std::string_view, 95> kLatin1Entities = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",
    "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34",
    "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave",
    "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve",
    "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",
    "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",
    "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave", "uacute",
    "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

// Longer than any name or sensible numeric reference: an "&" with no ";"
// this close is text.
constexpr std::size_t kMaxEntityLength = 32;

// The elements whose content is no text for a reader.
constexpr std::array<std::string_view, 2> kHiddenElements = {"script", "style"};

std::string CodePointToUtf8(char32_t cp) {
    std::u16string unit;
    if (cp < 0x10000) {
        unit.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        unit.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        unit.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
    return Utf16ToUtf8(unit);
}

// A numeric reference as browsers read it: the C1 range as Windows-1252,
// which is what mail from Windows means by it; no character, a surrogate or
// a number beyond Unicode as U+FFFD.
std::string NumericReference(std::string_view digits, bool hex) {
    if (digits.empty()) return {};
    char32_t cp = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0) return {};
        cp = cp * (hex ? 16 : 10) + static_cast<char32_t>(d);
        if (cp > 0x10FFFF) cp = 0x110000; // stays out of range, never overflows
    }
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return "\xEF\xBF\xBD";
    if (cp >= 0x80 && cp <= 0x9F) return AnsiToUtf8(std::string(1, static_cast<char>(cp)));
    return CodePointToUtf8(cp);
}

// What the entity named between "&" and ";" stands for; empty when nothing.
std::string EntityText(std::string_view name) {
    if (name.size() > 1 && name[0] == '#') {
        if (name[1] == 'x' || name[1] == 'X') return NumericReference(name.substr(2), true);
        return NumericReference(name.substr(1), false);
    }
    if (name == "quot") return "\"";
    if (name == "amp") return "&";
    if (name == "lt") return "<";
    if (name == "gt") return ">";
    if (name == "nbsp") return " ";
    if (name == "brvbar") return "|";
    if (name == "shy") return " ";
    for (std::size_t k = 0; k < kLatin1Entities.size(); ++k) {
        if (kLatin1Entities[k] == name) return CodePointToUtf8(static_cast<char32_t>(161 + k));
    }
    return {};
}

bool IsBlankLine(std::string_view line) {
    return IsOnlyChar(line, ' ');
}

std::string DecodedUtf8(std::string_view text) {
    return DecodeCharset(text, "utf-8");
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out.append(line).append("\r\n");
    return out;
}

std::string MetaHead() {
    return std::string("<HTML><HEAD><META http-equiv=Content-Type content=") + kDq +
           "text/html; charset=utf-8" + kDq + "></HEAD>";
}

std::string StyledBody(const Settings& s) {
    return std::string("<BODY style=") + kDq + "FONT-FAMILY: " + s.EditorDefaultFontName + kDq + ">";
}

// Without a default font the size stands alone: an empty face would reach
// the mails sent.
std::string FontStart(const Settings& s) {
    const std::string face = s.EditorDefaultFontName.empty()
                                 ? std::string()
                                 : std::string(" face=") + kDq + s.EditorDefaultFontName + kDq;
    return "<FONT" + face + " size=" + s.ComposeTextSize + ">";
}

// The text lines as "<BR>" (blank) or the line + "<BR>", each line given to
// form first.
template <typename Form>
void AddBrLines(std::vector<std::string>& out, std::string_view text, Form form) {
    for (const std::string& line : SplitLines(EscapeHtml(text)))
        out.push_back(IsBlankLine(line) ? std::string("<BR>") : form(line) + "<BR>");
}

// Pass 1: no blank directly after a "<", however many there were.
std::string DropBlanksAfterOpen(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        out += s[i];
        if (s[i] == '<') {
            while (i + 1 < s.size() && s[i + 1] == ' ')
                ++i;
        }
    }
    return out;
}

bool IsNameEnd(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '>' || c == '/';
}

// Finds where the hidden elements of a text end. Walked front to back, each
// name's search resumes where its last one ended, so a text full of
// unclosed "<script" costs one pass, not one pass per tag.
class HiddenElements {
public:
    explicit HiddenElements(std::string_view lower) : lower_(lower), lastClose_(lower.rfind('>')) {}

    // Where the ">" after the closing tag of a hidden element opened at open
    // stands; npos when open is no such element or it is never closed.
    std::size_t End(std::size_t open) {
        for (std::size_t k = 0; k < kHiddenElements.size(); ++k) {
            const std::string_view name = kHiddenElements[k];
            const std::size_t after = open + 1 + name.size();
            if (lower_.substr(open + 1, name.size()) != name ||
                (after < lower_.size() && !IsNameEnd(lower_[after])))
                continue;
            if (next_[k] == std::string_view::npos || next_[k] < after) next_[k] = FindClose(name, after);
            if (next_[k] == kNever || lastClose_ == std::string_view::npos || lastClose_ < next_[k])
                return std::string_view::npos;
            return lower_.find('>', next_[k]);
        }
        return std::string_view::npos;
    }

private:
    // Stands for "no closing tag after here", which stays true further on.
    static constexpr std::size_t kNever = std::string_view::npos - 1;

    std::size_t FindClose(std::string_view name, std::size_t from) const {
        const std::size_t at = lower_.find("</" + std::string(name), from);
        return at == std::string_view::npos ? kNever : at;
    }

    std::string_view lower_;
    std::size_t lastClose_;
    std::array<std::size_t, kHiddenElements.size()> next_{std::string_view::npos, std::string_view::npos};
};

bool IsLetterAt(std::string_view s, std::size_t i, char lower) {
    return i < s.size() && AsciiLower(s[i]) == lower;
}

// Pass 2: every tag a CR; the opening tags of links and images kept as text
// between breaks; hidden elements one CR; a "<" no ">" follows is text.
std::string ReplaceTags(std::string_view s) {
    const std::string lower = AsciiLowerCase(s);
    HiddenElements hidden(lower);
    const std::size_t lastClose = s.rfind('>');
    std::string out;
    out.reserve(s.size());
    bool inTag = false;
    bool justOpened = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '<' && lastClose != std::string_view::npos && lastClose > i) {
            const std::size_t hiddenEnd = hidden.End(i);
            if (hiddenEnd != std::string_view::npos) {
                out += '\r';
                inTag = justOpened = false;
                i = hiddenEnd;
                continue;
            }
            inTag = justOpened = true;
            continue;
        }
        if (c == '<') { // never closed: no tag
            out += c;
            continue;
        }
        if (inTag && justOpened) {
            const bool link = AsciiLower(c) == 'a' && i + 1 < s.size() && s[i + 1] == ' ';
            const bool image = AsciiLower(c) == 'i' && IsLetterAt(s, i + 1, 'm') &&
                               IsLetterAt(s, i + 2, 'g') && i + 3 < s.size() && s[i + 3] == ' ';
            if (link || image) {
                out += "\r<";
                inTag = false;
            }
            justOpened = false;
        }
        if (c == '>') {
            out += inTag ? "\r" : ">\r";
            inTag = justOpened = false;
        } else if (!inTag) {
            out += c;
        }
    }
    return out;
}

// Pass 4: every run of blanks and tabs one blank.
std::string FoldBlanks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != ' ' && s[i] != '\t') {
            out += s[i];
            continue;
        }
        out += ' ';
        while (i + 1 < s.size() && (s[i + 1] == ' ' || s[i + 1] == '\t'))
            ++i;
    }
    return out;
}

// Pass 5: lines ended by one CR, at most one empty line in a row, no blanks
// at line starts (but one before a paragraph after three or more breaks).
std::string FoldLines(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool atBreak = true;
    bool afterEmptyLine = true;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\r' && i + 1 < s.size() && s[i + 1] == ' ') {
            if (!atBreak) {
                out += '\r';
                atBreak = true;
            } else {
                ++i;
            }
        } else if (c == '\r' || c == '\n') {
            if (!atBreak) {
                out += '\r';
                atBreak = true;
            } else if (!afterEmptyLine) {
                out += '\r';
                afterEmptyLine = true;
            } else if (!out.empty() && out.back() != ' ') {
                out += ' ';
            }
        } else if (c == ' ' && atBreak) {
            // dropped at a line start
        } else {
            out += c;
            atBreak = afterEmptyLine = false;
        }
    }
    return out;
}

} // namespace

// "&", "<", ">" and the double quote as entities; "&" first, so that the
// entities made for the others are not escaped again.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case kDq:
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

bool IsOnlyChar(std::string_view text, char c) {
    return text.find_first_not_of(c) == std::string_view::npos;
}

void TextFileToHtmlFile(const std::string& fileName) {
    const DecodedText loaded = LoadTextFile(fileName);
    const std::shared_ptr<const Settings> s = CurrentSettings();
    std::vector<std::string> lines;
    lines.push_back(MetaHead() + (s->EditorDefaultFontName.empty() ? "<BODY>" : StyledBody(*s)));
    for (const std::string& line : loaded.lines) {
        const std::string escaped = EscapeHtml(line);
        lines.push_back(IsBlankLine(escaped) ? "<DIV><FONT size=2><BR></DIV>"
                                             : "<DIV><FONT size=2>" + escaped + "</DIV>");
    }
    if (loaded.lines.empty()) lines.emplace_back("<DIV><FONT size=2></DIV>");
    lines.emplace_back("</BODY></HTML>");
    WriteStringToFile(JoinLines(lines), fileName);
}

std::string TextToHtmlBody(std::string_view text, bool isHtml) {
    if (isHtml) return DecodedUtf8(text);
    const std::shared_ptr<const Settings> s = CurrentSettings();
    std::vector<std::string> lines;
    lines.push_back("<body><P>" + (s->ComposeTextSize.empty() ? std::string() : FontStart(*s)));
    AddBrLines(lines, text, DecodedUtf8);
    lines.emplace_back("</P></body>");
    return JoinLines(lines);
}

std::string TextToHtmlFragment(std::string_view text, bool isHtml) {
    if (isHtml) return DecodedUtf8(text);
    std::vector<std::string> lines;
    AddBrLines(lines, text, DecodedUtf8);
    return JoinLines(lines);
}

std::string TextToHtmlPage(std::string_view text, bool isHtml, bool withHead) {
    if (isHtml) return std::string(text);
    const std::shared_ptr<const Settings> s = CurrentSettings();
    std::vector<std::string> lines;
    lines.push_back(withHead ? MetaHead() : std::string("<HTML>"));
    lines.push_back(s->EditorDefaultFontName.empty() ? std::string("<BODY>") : StyledBody(*s));
    lines.push_back("<P>" + (s->ComposeTextSize.empty() ? std::string() : FontStart(*s)));
    AddBrLines(lines, text, [](const std::string& line) { return line; });
    lines.emplace_back("</P></BODY></HTML>");
    return JoinLines(lines);
}

std::string HtmlToText(std::string_view html) {
    return FoldLines(FoldBlanks(DecodeHtmlEntities(ReplaceTags(DropBlanksAfterOpen(html)))));
}

std::string DecodeHtmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&') {
            const std::size_t end = text.substr(i + 1, kMaxEntityLength).find(';');
            if (end != std::string_view::npos) {
                const std::string decoded = EntityText(text.substr(i + 1, end));
                if (!decoded.empty()) {
                    out += decoded;
                    i += end + 1;
                    continue;
                }
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace zora

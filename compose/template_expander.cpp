#include "compose/template_expander.h"

#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/html_conversion.h"
#include "core/text_helpers.h"
#include "core/unicode.h"
#include "core/unicode_case.h"
#include "store/encoded_names.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace zora {

namespace {

// Inserted values are kept apart from the template's own text: the bytes
// that macros are made of ("[", "]", "{", "}", "%") become two-byte escapes
// led by 0xFF, a byte that UTF-8 text never holds, so that no later step can
// read a value as a macro or as the end of one. The escapes are undone in
// the results.
constexpr char kEscape = '\xFF';
constexpr std::string_view kEscaped = "\xFF[]{}%";

std::string Literal(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const std::size_t code = kEscaped.find(c);
        if (code == std::string_view::npos) {
            out += c;
        } else {
            out += kEscape;
            out += static_cast<char>('0' + code);
        }
    }
    return out;
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kEscape && i + 1 < text.size()) {
            const auto code = static_cast<std::size_t>(text[i + 1] - '0');
            if (code < kEscaped.size()) {
                out += kEscaped[code];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

bool HoldsLiteral(std::string_view text) {
    return text.find(kEscape) != std::string_view::npos;
}

// Only 0xFF needs escaping in the template's own text: it keeps its
// macros, and its own 0xFF bytes are not taken for escapes.
std::string OwnText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        out += c;
        if (c == kEscape) out += '0';
    }
    return out;
}

void Put(std::string& text, std::string_view macro, std::string_view value) {
    text = ReplaceText(text, macro, value);
}

// The "}" that closes a brace macro whose argument starts at from: the first
// "}" followed by "%]" that is not closing a "{" of the argument itself.
std::size_t ArgumentEnd(std::string_view text, std::size_t from) {
    int depth = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '{') {
            ++depth;
        } else if (text[i] == '}') {
            if (depth == 0 && text.substr(i + 1, 2) == "%]") return i;
            if (depth > 0) --depth;
        }
    }
    return std::string_view::npos;
}

// What a brace macro becomes: its replacement, or nothing (removed). The
// argument comes unescaped; literal tells whether it held inserted text.
using BraceAction = std::function<std::string(const std::string& argument, bool literal)>;

// Every complete macro with this head, the first first. After a
// replacement the search goes on where the macro stood, so that what it put
// in is seen too (unless rescan is off); an incomplete macro is skipped.
void ForEachBraceMacro(std::string& text, std::string_view head, bool rescan, const BraceAction& act) {
    std::size_t from = 0;
    for (std::size_t at = text.find(head, from); at != std::string::npos; at = text.find(head, from)) {
        const std::size_t start = at + head.size();
        const std::size_t end = ArgumentEnd(text, start);
        if (end == std::string::npos) {
            from = at + 1;
            continue;
        }
        const std::string_view argument = std::string_view(text).substr(start, end - start);
        const std::string replacement = act(Unescape(argument), HoldsLiteral(argument));
        text.replace(at, end + 3 - at, replacement);
        from = rescan ? at : at + replacement.size();
    }
}

// The collected arguments of one kind; the replacement is nothing.
std::vector<std::string> TakeArguments(std::string& text, std::string_view head) {
    std::vector<std::string> values;
    ForEachBraceMacro(text, head, true, [&](const std::string& argument, bool) {
        values.push_back(argument);
        return std::string();
    });
    return values;
}

// A text transform of a brace macro's argument. A result made from inserted
// text stays inserted text as a whole.
void Transform(std::string& text, std::string_view head,
               const std::function<std::string(const std::string&)>& f) {
    ForEachBraceMacro(text, head, true, [&](const std::string& argument, bool literal) {
        const std::string result = f(argument);
        return literal ? Literal(result) : OwnText(result);
    });
}

std::optional<int> StrictInteger(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "[%IfOlder{" days "}" text "%]": the text stays when the mail is older
// than that many whole days, else the whole macro goes.
void ExpandIfOlder(std::string& text, double mailDate) {
    static constexpr std::string_view head = "[%IfOlder{";
    const double days = std::floor(std::fabs(NowDayCount() - mailDate));
    std::size_t from = 0;
    for (std::size_t at = text.find(head, from); at != std::string::npos; at = text.find(head, from)) {
        const std::size_t close = text.find('}', at + head.size());
        std::size_t marker = close == std::string::npos ? text.size() : close + 1;
        while (marker < text.size() && text[marker - 1] != '%' && text[marker] != ']')
            ++marker;
        const std::optional<int> count =
            close == std::string::npos
                ? std::nullopt
                : StrictInteger(std::string_view(text).substr(at + head.size(), close - at - head.size()));
        if (!count || marker >= text.size()) {
            from = at + 1;
            continue;
        }
        if (days > *count) {
            text.erase(marker - 1, 2);
            text.erase(at, close + 1 - at);
        } else {
            text.erase(at, marker + 1 - at);
        }
        from = at;
    }
}

// A file of a "[%LoadFromFile{": only a regular file is read; its text is
// UTF-8 when it is valid UTF-8, else ANSI. Nothing for a file that is
// missing, not a regular file or cannot be read.
std::optional<std::string> ReadTemplateFile(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::string bytes;
    try {
        bytes = ReadFileToString(path);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return IsValidUtf8(bytes) ? bytes : AnsiToUtf8(bytes);
}

// Loads the files of the text; what a file holds is expanded the same way
// first, one level deeper.
void LoadFiles(std::string& text, int depth) {
    ForEachBraceMacro(text, "[%LoadFromFile{", false, [depth](const std::string& path, bool) {
        if (depth >= kMaxTemplateFileDepth) return std::string();
        const std::optional<std::string> content = ReadTemplateFile(path);
        if (!content) return std::string();
        std::string loaded = OwnText(*content);
        LoadFiles(loaded, depth + 1);
        return loaded;
    });
}

bool RemoveHtmlMarks(std::string& text) {
    const std::string removed = ReplaceText(text, "[%HTML%]", "");
    const bool found = removed.size() != text.size();
    text = removed;
    return found;
}

std::string JoinedAddresses(const std::vector<std::string>& addresses) {
    std::string out;
    for (const std::string& address : addresses) {
        if (!out.empty()) out += "; ";
        out += address;
    }
    return out;
}

std::string AttachmentNames(const TMailFile& mail, bool html) {
    std::string names;
    for (const std::string& name : mail.Attachments) {
        bool found = false;
        names += DecodeEncodedWords(name, found, true) + "\r\n";
    }
    return html ? TextToHtmlFragment(names, false) : names;
}

std::string SignatureText(const TMailAccount& account) {
    std::string text;
    for (const std::string& line : account.Signature)
        text += line + "\r\n";
    return text;
}

} // namespace

void ExpandTemplate(const std::string& templateText, const TMailAccount& account, const TMailFile& mail,
                    TTemplate& result) {
    std::string text = OwnText(templateText) + " ";
    result.MailAccount.clear();
    result.NewSubject.clear();
    result.IsHtml = false;

    Put(text, "[%UserPath%]", Literal(UserFolder));
    if (RemoveHtmlMarks(text)) result.IsHtml = true;
    ExpandIfOlder(text, mail.Date);
    for (const std::string& path : TakeArguments(text, "[%AttachFile{"))
        result.Attachments.Add(path);
    LoadFiles(text, 0);
    for (const std::string& path : TakeArguments(text, "[%RelatedFile{"))
        result.RelatedFiles.Add(path);
    if (const std::vector<std::string> names = TakeArguments(text, "[%MailAccount{"); !names.empty())
        result.MailAccount = names.back();

    // The account's texts are the user's own; the mail's are a stranger's.
    Put(text, "[%OwnName%]", OwnText(account.DisplayName));
    Put(text, "[%OwnMail%]", OwnText(account.Address));
    Put(text, "[%ReplyName%]", Literal(TextBetweenQuotes(mail.From)));
    Put(text, "[%ReplyMail%]", Literal(ExtractAddress(mail.From)));
    Put(text, "[%ToName%]", Literal(TextBetweenQuotes(mail.ToAddress)));
    Put(text, "[%ToMail%]", Literal(ExtractAddress(mail.ToAddress)));
    Put(text, "[%MailDate%]", Literal(FormatDateByOption(mail.Date)));
    Put(text, "[%MailTime%]", Literal(FormatTimeOfDay(mail.Date)));
    Put(text, "[%From%]", Literal(mail.From));
    Put(text, "[%Subject%]", Literal(mail.Subject));
    const double now = NowDayCount();
    Put(text, "[%Date%]", Literal(FormatDateByOption(now)));
    Put(text, "[%Time%]", Literal(FormatTimeOfDay(now)));
    Put(text, "[%Signature%]", OwnText(SignatureText(account)));
    Put(text, "[%CC%]", Literal(mail.Cc));
    Put(text, "[%MailId%]", Literal(mail.Id));
    if (RemoveHtmlMarks(text)) result.IsHtml = true;
    Put(text, "[%AttachmentFilenames%]", Literal(AttachmentNames(mail, result.IsHtml)));

    if (const std::vector<std::string> subjects = TakeArguments(text, "[%NewSubject{"); !subjects.empty())
        result.NewSubject = subjects.back();
    Transform(text, "[%UpperCase{", [](const std::string& s) { return UnicodeUpperCase(s); });
    Transform(text, "[%LowerCase{", [](const std::string& s) { return UnicodeLowerCase(s); });
    Transform(text, "[%UpperCaseFirst{",
              [](const std::string& s) { return ChangeCaseOfWordStarts(s, true); });
    Transform(text, "[%LowerCaseFirst{",
              [](const std::string& s) { return ChangeCaseOfWordStarts(s, false); });
    Transform(text, "[%ConvertToHTML{", [](const std::string& s) { return TextToHtmlFragment(s, false); });
    result.BCC = JoinedAddresses(TakeArguments(text, "[%AddBCC{"));
    result.CC = JoinedAddresses(TakeArguments(text, "[%AddCC{"));
    result.Text = Unescape(text);
}

} // namespace zora

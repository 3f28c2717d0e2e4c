/*
 * Makes the parts of an answer that need no stored mail file: the template text, the HTML page,
 * the choice of format and the recipients. A template's text becomes a page in TemplatePage, and
 * QuoteIntoPage then replaces the quote macros in it with the mail's content. Text from a mail
 * goes through NeutralizeQuoteMacros, so that macros are taken from the template and not from the
 * mail. AnswerIsHtml and AnswerRecipients work from their arguments alone.
 */
#include "compose/answer_page.h"

#include "compose/address_fields.h"
#include "compose/template_helpers.h"
#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/html_conversion.h"
#include "core/template_files.h"
#include "core/text_file.h"

#include <filesystem>
#include <vector>

namespace zora {

namespace {

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += lines[i];
    }
    return text;
}

std::vector<std::string> DefaultTemplate(AnswerMode mode) {
    if (mode == AnswerMode::New || mode == AnswerMode::SendAgain) return {};
    return BuiltInTemplateLines(mode == AnswerMode::Forward ? TemplateText::Forward : TemplateText::Reply);
}

// Goes through the text once and does not search what it has inserted, so the replacement may
// contain the searched text. That text must not be empty: it would be found at the same position
// again and the loop would not end.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(from, pos)) != std::string_view::npos; pos = hit + from.size()) {
        out.append(text, pos, hit - pos);
        out += to;
    }
    out.append(text.substr(pos));
    return out;
}

// Changes ASCII letters only, so the bytes of UTF-8 characters stay as they are whatever the
// locale.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Only the text is lowered, so what has to be given in lower case.
std::size_t FindNoCase(std::string_view text, std::string_view what, std::size_t from) {
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && Lower(text[i + k]) == what[k])
            ++k;
        if (k == what.size()) return i;
    }
    return std::string_view::npos;
}

// The addresses of a ";"-separated list, blanks dropped, each reduced to
// the bare address.
std::vector<std::string> SplitCc(std::string_view list) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // "a; ;b" gives a and b: the piece of blanks is dropped.
    while (pos <= list.size()) {
        std::size_t end = list.find(';', pos);
        if (end == std::string_view::npos) end = list.size();
        std::string piece;
        for (char c : list.substr(pos, end - pos))
            if (c != ' ' && c != '\t') piece += c;
        if (!piece.empty()) out.push_back(ExtractAddress(piece));
        pos = end + 1;
    }
    return out;
}

} // namespace

std::string BuiltInTemplateText(AnswerMode mode) {
    const char* file = mode == AnswerMode::New         ? "NewTemplate.dat"
                       : mode == AnswerMode::Forward   ? "ForwardTemplate.dat"
                       : mode == AnswerMode::SendAgain ? nullptr
                                                       : "ReplyTemplate.dat";
    if (file == nullptr) return {};
    const std::string path = UserFolder + file;
    std::error_code ec;
    // A template file in the user's folder takes precedence over the default text. The file is
    // looked up on each call, so an edited template counts from the next answer on.
    if (std::filesystem::is_regular_file(path, ec)) {
        try {
            return JoinLines(LoadTextFile(path).lines);
        } catch (const FileError&) {
            // an unreadable file leaves the template a new profile has
        }
    }
    return JoinLines(DefaultTemplate(mode));
}

std::string NeutralizeQuoteMacros(std::string_view text) {
    // "[%Text%]" becomes "[%%Text%]", which FillQuoteMacros no longer recognizes and copies as
    // text. The first pattern stops before the end of the macro, so it covers both
    // "[%QuotedText%]" and the form with a prefix in braces.
    return ReplaceAll(ReplaceAll(text, "[%QuotedText", "[%%QuotedText"), "[%Text%]", "[%%Text%]");
}

std::string BodyInnerHtml(std::string_view page) {
    const std::size_t open = FindNoCase(page, "<body", 0);
    if (open == std::string_view::npos) return std::string(page);
    const std::size_t start = page.find('>', open);
    // A body tag that is never closed with ">" gives an empty result, while a page without the tag
    // is returned whole.
    if (start == std::string_view::npos) return {};
    std::size_t end = std::string_view::npos;
    // Takes the last closing tag, so an earlier one inside the content does not cut it short. For
    // "<body>x</body>" start is 5 and end is 7, which leaves the one character at 6.
    for (std::size_t hit = start; (hit = FindNoCase(page, "</body", hit + 1)) != std::string_view::npos;)
        end = hit;
    if (end == std::string_view::npos) end = page.size();
    return std::string(page.substr(start + 1, end - start - 1));
}

std::string TemplatePage(const TTemplate& tmpl, bool rightToLeft) {
    return std::string(rightToLeft ? "<HTML DIR=RTL>" : "<HTML>") +
           "<head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>" +
           TextToHtmlBody(tmpl.Text, tmpl.IsHtml) + "</html>";
}

std::string QuoteIntoPage(std::string_view page, std::string_view content, bool contentIsHtml) {
    return FillQuoteMacros(page, NeutralizeQuoteMacros(content), contentIsHtml, ">>");
}

std::string FillQuoteMacros(std::string_view page, std::string_view mail, bool contentIsHtml,
                            std::string_view mark) {
    const std::string html = contentIsHtml ? std::string(mail) : TextToHtmlFragment(mail, false);
    // For plain text the mark is converted to HTML together with the text. The prefix in the next
    // lambda is joined to text already converted, because it comes out of the page and is HTML
    // already.
    auto quoted = [&] {
        return contentIsHtml
                   ? InsertIntoHtmlBody(mail, mark, false)
                   : InsertIntoHtmlBody(TextToHtmlFragment(std::string(mark) + std::string(mail), false),
                                        mark, false);
    };
    auto prefixed = [&](std::string_view prefix) {
        return contentIsHtml ? InsertIntoHtmlBody(mail, prefix, true)
                             : InsertIntoHtmlBody(std::string(prefix) + html, prefix, true);
    };
    constexpr std::string_view kQuoted = "[%QuotedText%]", kText = "[%Text%]", kPrefixed = "[%QuotedText{";
    std::string out;
    std::size_t pos = 0;
    // Only the page is searched; inserted content goes straight to out, so a macro within it is
    // not expanded.
    for (std::size_t hit; (hit = page.find("[%", pos)) != std::string_view::npos;) {
        out.append(page, pos, hit - pos);
        const std::string_view rest = page.substr(hit);
        if (rest.starts_with(kQuoted)) {
            out += quoted();
            pos = hit + kQuoted.size();
        } else if (rest.starts_with(kText)) {
            out += html;
            // Skips the macro itself, so the text after it is copied on the next round or by the
            // final append.
            pos = hit + kText.size();
        } else if (rest.starts_with(kPrefixed) && rest.find('}') != std::string_view::npos) {
            // For "[%QuotedText{| }%]" the prefix starts at 13 and the brace is at 15, so the
            // prefix is "| " and pos moves on by 18. The min keeps pos within a page that ends
            // right after the brace.
            const std::size_t close = rest.find('}');
            out += prefixed(rest.substr(kPrefixed.size(), close - kPrefixed.size()));
            pos = std::min(page.size(), hit + close + 3); // the "}%]" that ends it
        } else {
            // An unknown macro stays in the page. Only its first two characters are passed over,
            // so a macro starting right behind them is still found.
            out += "[%";
            pos = hit + 2;
        }
    }
    out.append(page.substr(pos));
    return out;
}

bool AnswerIsHtml(AnswerMode mode, bool viewIsHtml, int replyFormat, int newMessageFormat,
                  bool templateIsHtml) {
    // A template in HTML overrides both settings. After that, new mails follow newMessageFormat
    // alone; for the rest, a replyFormat of 0 means HTML, 1 means plain text and any other value
    // keeps the format of the mail.
    if (templateIsHtml) return true;
    if (mode == AnswerMode::New) return newMessageFormat == 0;
    if (replyFormat == 0) return true;
    if (replyFormat == 1) return false;
    return viewIsHtml;
}

AnswerAddresses AnswerRecipients(AnswerMode mode, const TMailFile& mail, std::string_view ownAddress,
                                 const TTemplate& tmpl, bool ccBccAlwaysVisible) {
    AnswerAddresses result;
    const std::string own = ExtractAddress(ownAddress);
    // Reply-To goes before From. Forward matches neither branch and leaves To empty for the user
    // to fill.
    if (mode == AnswerMode::Reply || mode == AnswerMode::ReplyAll)
        result.To = ExtractAddress(mail.ReplyTo.empty() ? mail.From : mail.ReplyTo);
    else if (mode == AnswerMode::SendAgain)
        result.To = mail.ToAddress;

    std::vector<std::string> cc;
    // Skips empty and repeated addresses in every mode. ReplyAll also skips the user's own address
    // and the one already in To, so result.To has to be set before this is called.
    auto add = [&](const std::string& address) {
        if (address.empty()) return;
        if (mode == AnswerMode::ReplyAll && (address == own || address == result.To)) return;
        for (const std::string& known : cc)
            if (known == address) return;
        cc.push_back(address);
    };
    if (mode == AnswerMode::SendAgain || mode == AnswerMode::ReplyAll)
        for (const std::string& address : SplitCc(mail.Cc))
            add(address);
    // The mail's recipient comes after its CC addresses. Answering a mail from x to the user with
    // Cc "y; x" gives To x and Cc "y; ", as the user's own address and x are left out.
    if (mode == AnswerMode::ReplyAll) add(ExtractAddress(mail.ToAddress));
    for (const std::string& address : cc)
        result.Cc += address + "; ";
    // The list ends in "; ", which AppendAddresses takes as a finished separator: "y; " and "z"
    // give "y; z".
    result.Cc = AppendAddresses(result.Cc, tmpl.CC);
    result.Bcc = tmpl.BCC;
    result.ShowCcBcc = !result.Cc.empty() || !result.Bcc.empty() || ccBccAlwaysVisible;
    return result;
}

} // namespace zora

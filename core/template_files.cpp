/*
 * Supplies the texts of the mail templates and moves them to and from their files in the profile
 * folder. TemplateFileName ties each kind to its file, and LoadTemplateText returns nothing for a
 * missing file, which lets a caller turn to BuiltInTemplateLines. RewriteDefaultTemplates only
 * builds texts in memory; they reach the disk when passed to SaveTemplateText. Macros such as
 * [%Subject%] are plain text throughout this code and are written out unexpanded.
 */
#include "core/template_files.h"

#include "core/core_globals.h"
#include "core/html_conversion.h"
#include "core/text_file.h"

#include <filesystem>

namespace zora {

namespace {

// Separator line shared by the built-in reply, forward and print texts, so that their header
// blocks look alike.
const std::string kTildes = "~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~ ~";

// The name is appended directly, so UserFolder has to end with a path separator.
std::string PathOf(TemplateText text) {
    return UserFolder + TemplateFileName(text);
}

} // namespace

const char* TemplateFileName(TemplateText text) {
    switch (text) {
    case TemplateText::New:
        return "NewTemplate.dat";
    case TemplateText::Reply:
        return "ReplyTemplate.dat";
    case TemplateText::Forward:
        return "ForwardTemplate.dat";
    case TemplateText::Print:
        return "PrintTemplate.dat";
    case TemplateText::Confirmation:
        return "RCTemplate.dat";
    }
    // Reached only for a value outside the enumeration. PathOf then yields the bare folder, which
    // LoadTemplateText reports as no file.
    return "";
}

std::vector<std::string> BuiltInTemplateLines(TemplateText text) {
    switch (text) {
    case TemplateText::New:
        return {};
    case TemplateText::Reply:
    // Both answers share one layout: two empty lines to write in, the old mail's header between
    // separators, then its text. They differ in the subject prefix, "Re: " or "Fw: ", and in
    // whether the old text is quoted.
    case TemplateText::Forward: {
        const bool reply = text == TemplateText::Reply;
        return {"",
                "",
                kTildes,
                "From: [%ReplyMail%]",
                "To: [%OwnMail%]",
                "Date: [%MailTime%], [%MailDate%]",
                "Subject: [%Subject%]",
                kTildes,
                reply ? "[%NewSubject{Re: [%Subject%]}%]" : "[%NewSubject{Fw: [%Subject%]}%]",
                "",
                "",
                reply ? "[%QuotedText%]" : "[%Text%]"};
    }
    // A printout creates no new mail, so this text has no NewSubject macro, and its To line names
    // the mail's recipient instead of the user.
    case TemplateText::Print:
        return {"From: [%ReplyMail%]",
                "To: [%ToMail%]",
                "Date: [%MailDate%]",
                "Subject: [%Subject%]",
                kTildes,
                "",
                "",
                "",
                "[%Text%]"};
    case TemplateText::Confirmation:
        return {"[%OwnName%]  ([%OwnMail%]) has read the following eMail.",
                "",
                "MessageId: [%MailId%]",
                "Subject: [%Subject%]",
                "From: [%ReplyMail%]",
                "To: [%OwnMail%]",
                "Date: [%Date%]: [%Time%]",
                "[%NewSubject{Confirmation: [%Subject%]}%]"};
    }
    return {};
}

// A missing file and an empty template are different results: the first gives nothing, the second
// an empty list of lines.
std::optional<std::vector<std::string>> LoadTemplateText(TemplateText text) {
    const std::string path = PathOf(text);
    std::error_code ec;
    // The error_code overload keeps a failed check from throwing. A missing file, a folder of that
    // name and a path that cannot be examined all count as no file.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return LoadTextFile(path).lines;
}

// Replaces the whole file. An empty list still writes the byte-order mark, so an intentionally
// empty template loads back as empty and not as missing.
void SaveTemplateText(TemplateText text, const std::vector<std::string>& lines) {
    SaveUtf16LeTextFile(PathOf(text), lines);
}

// The picture decides between HTML and plain text for all three templates, and the vCard then adds
// one line to each, so the two settings combine freely. The print and confirmation texts are not
// affected.
DefaultTemplates RewriteDefaultTemplates(const std::string& pictureFile, const std::string& vCardFile) {
    DefaultTemplates t;
    // Builds the common part of a reply or forward. The HTML form ends its header lines with <br>,
    // because line breaks in the source do not show in HTML, and draws the separator with a HR tag
    // instead of 28 dashes.
    const auto answer = [](bool reply, bool html) {
        const std::string subject =
            reply ? "[%NewSubject{Re: [%Subject%]}%]" : "[%NewSubject{Fw: [%Subject%]}%]";
        if (html)
            return std::vector<std::string>{"[%HTML%]<br>",
                                            "<br>",
                                            "<br>",
                                            "<HR tabIndex=-1>",
                                            "From: [%ReplyMail%]<br>",
                                            "To: [%OwnMail%]<br>",
                                            "Date: [%MailDate%]<br>",
                                            "Subject: [%Subject%]<br>",
                                            "<br>",
                                            subject + "<br>",
                                            "<br>",
                                            "[%QuotedText%]"};
        return std::vector<std::string>{"",
                                        "",
                                        "",
                                        std::string(28, '-'),
                                        "From: [%ReplyMail%]",
                                        "To: [%OwnMail%]",
                                        "Date: [%MailDate%]",
                                        "Subject: [%Subject%]",
                                        "",
                                        subject,
                                        "",
                                        "[%QuotedText%]"};
    };
    if (!pictureFile.empty()) {
        // The file name goes into an HTML attribute: a quote or bracket in it must not end the tag.
        const std::string body = "<BODY background=\"[%UserPath%]" + EscapeHtml(pictureFile) + "\"><br>";
        // The macro takes a file name and not HTML, so the name stays unescaped here, unlike in
        // the BODY tag.
        const std::string related = "[%RelatedFile{[%UserPath%]" + pictureFile + "}%]";
        t.newMail = {body, related, "[%HTML%]"};
        // Only the two picture lines are set here. The [%HTML%] macro that newMail lists itself
        // comes from the first line of answer's HTML form.
        t.reply = {body, related};
        t.forward = {body, related};
        for (const std::string& line : answer(true, true))
            t.reply.push_back(line);
        for (const std::string& line : answer(false, true))
            t.forward.push_back(line);
    } else {
        // One empty line, not an empty list: with a vCard the new mail then starts with a blank
        // line above the attach macro.
        t.newMail = {""};
        t.reply = answer(true, false);
        t.forward = answer(false, false);
    }
    if (!vCardFile.empty()) {
        // For "me.vcf" this gives "[%AttachFile{[%UserPath%]me.vcf}%]", with the profile folder
        // left as a nested macro so that the template does not hold a fixed path.
        const std::string attach = "[%AttachFile{[%UserPath%]" + vCardFile + "}%]";
        t.newMail.push_back(attach);
        t.reply.push_back(attach);
        t.forward.push_back(attach);
    }
    return t;
}

std::string TemplateMacroReference() {
    // The array takes its size from its rows, so a macro is added to the reference by adding a
    // row. The rows appear in the order given here.
    static const char* const macros[][2] = {
        {"[%OwnName%]", "your name as the account gives it"},
        {"[%OwnMail%]", "your mail address"},
        {"[%Signature%]", "the signature of the account"},
        {"[%ToName%]", "the name of the recipient"},
        {"[%ToMail%]", "the mail address of the recipient"},
        {"[%ReplyName%]", "the name of the sender of the mail answered"},
        {"[%ReplyMail%]", "the mail address of the sender of the mail answered"},
        {"[%MailDate%]", "the date of the mail answered"},
        {"[%MailTime%]", "the time of the mail answered"},
        {"[%MailAccount{Account name}%]", "sends the mail from that account"},
        {"[%From%]", "the sender of the mail answered"},
        {"[%Subject%]", "the subject of the mail answered"},
        {"[%Date%]", "today's date"},
        {"[%Time%]", "the time now"},
        {"[%IfOlder{Days}sorry for the late answer%]",
         "the text, when the mail answered is older than that many days"},
        {"[%AttachFile{FileName}%]", "attaches the file"},
        {"[%RelatedFile{FileName}%]", "adds the file as a picture of the HTML text"},
        {"[%HTML%]", "the mail is written in HTML"},
        {"[%MailId%]", "the message id of the mail answered"},
        {"[%NewSubject{Some Text/Commands}%]", "the subject of the new mail"},
        {"[%QuotedText%]", "the text of the mail answered, quoted"},
        {"[%QuotedText{QC}%]", "the same, each line starting with QC"},
        {"[%Text%]", "the text of the mail answered"},
        {"[%UpperCase{Text}%]", "the text in capitals"},
        {"[%LowerCase{Text}%]", "the text in small letters"},
        {"[%UpperCaseFirst{Text}%]", "every word of the text starts with a capital"},
        {"[%LowerCaseFirst{Text}%]", "every word of the text starts with a small letter"},
        {"[%AttachmentFilenames%]", "the names of the attachments of the mail answered"},
        {"[%UserPath%]", "the folder of your profile"},
        {"[%LoadFromFile{Filepath}%]", "the text of the file"},
        {"[%CC%]", "the CC addresses of the mail answered"},
        {"[%ConvertToHTML{Text}%]", "the text converted to HTML"},
        {"[%AddCC{Addresses, separated by ';'}%]", "adds CC addresses"},
        {"[%AddBCC{Addresses, separated by ';'}%]", "adds BCC addresses"},
    };
    std::string text;
    // Each row becomes macro, tab, meaning and CR LF. Wrapping the macro in std::string makes the
    // + signs join text; two plain char pointers could not be added.
    for (const auto& [macro, meaning] : macros)
        text += std::string(macro) + "\t" + meaning + "\r\n";
    // The last row already ended its line, so the leading CR LF makes a blank line before the
    // examples. Example 2 has the same three lines, in the same order, as the new-mail template
    // with a picture.
    text += "\r\nExample 1, a plain reply:\r\n"
            "Hello [%ReplyName%],\r\n\r\n[%QuotedText%]\r\n\r\n[%Signature%]\r\n"
            "[%NewSubject{Re: [%Subject%]}%]\r\n"
            "\r\nExample 2, an HTML body with a background picture:\r\n"
            "<BODY background=\"[%UserPath%]Back.jpg\"><br>\r\n"
            "[%RelatedFile{[%UserPath%]Back.jpg}%]\r\n[%HTML%]\r\n";
    return text;
}

} // namespace zora

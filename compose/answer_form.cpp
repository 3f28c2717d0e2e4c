/*
 * Gathers what a compose window starts with, for answers to stored mails and for new mails. For a
 * stored mail its view is written and read back, the recipients are prepared, the template is
 * expanded, and the view's content is put into the resulting page. Attachments, subject, account
 * and addresses are then taken from the mail, the template and the settings. The steps build on
 * each other through mail and tmpl, which are changed on the way.
 */
#include "compose/answer_form.h"

#include "compose/address_fields.h"
#include "compose/template_expander.h"
#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/html_conversion.h"
#include "core/settings_store.h"
#include "core/text_file.h"
#include "maillib/message.h"
#include "store/message_display.h"
#include "store/stored_attachments.h"
#include "store/stored_message.h"

#include <algorithm>
#include <filesystem>

namespace zora {

namespace {

// The view file as UTF-8: an HTML page without its mark, or the text lines
// joined by CR LF.
std::string ReadView(const std::string& path, bool isHtml) {
    if (isHtml) {
        std::string page = ReadFileToString(path);
        if (page.starts_with("\xEF\xBB\xBF")) page.erase(0, 3);
        return page;
    }
    std::string text;
    const DecodedText decoded = LoadTextFile(path);
    for (std::size_t i = 0; i < decoded.lines.size(); ++i) {
        if (i > 0) text += "\r\n";
        text += decoded.lines[i];
    }
    return text;
}

// The index joins a mail's BCC and CC in one line; a mail sent again takes
// the BCC addresses its stored headers name out of it again, so that no BCC
// becomes a CC. Returns the BCC field.
std::string SplitStoredBcc(TMailFile& mail) {
    TIdMessage stored;
    ParseStoredMessage(mail, stored);
    // Without stored BCC addresses the Cc field stays exactly as it was.
    if (stored.BccList.Count() == 0) return {};
    std::string bcc;
    std::vector<std::string> hidden;
    for (const TIdEMailAddressItem& item : stored.BccList) {
        bcc = AppendAddresses(bcc, item.Address);
        hidden.push_back(ExtractAddress(item.Address));
    }
    std::string cc;
    // With Cc "a; b; c" and b among the stored BCC addresses, Cc becomes "a; c" and "b" is
    // returned. An address that stands in both lists is kept as BCC only. The <= lets an empty
    // last piece through, which is skipped below.
    for (std::size_t at = 0; at <= mail.Cc.size();) {
        std::size_t end = mail.Cc.find(';', at);
        if (end == std::string::npos) end = mail.Cc.size();
        std::string piece = mail.Cc.substr(at, end - at);
        // For a piece of blanks only, the search finds nothing and the whole piece is erased; the
        // next line then works on an empty string.
        piece.erase(0, piece.find_first_not_of(" \t"));
        piece.erase(piece.find_last_not_of(" \t") + 1);
        if (!piece.empty() && std::find(hidden.begin(), hidden.end(), ExtractAddress(piece)) == hidden.end())
            cc = AppendAddresses(cc, piece);
        at = end + 1;
    }
    mail.Cc = cc;
    return bcc;
}

// What comes from the mail is text: its header fields bring no quote macro
// into the page the template makes of them.
TMailFile WithoutQuoteMacros(TMailFile mail) {
    for (std::string* field : {&mail.Subject, &mail.From, &mail.ToAddress, &mail.Cc, &mail.ReplyTo})
        *field = NeutralizeQuoteMacros(*field);
    for (std::string& name : mail.Attachments)
        name = NeutralizeQuoteMacros(name);
    return mail;
}

} // namespace

AnswerForm BuildAnswerForm(AnswerMode mode, TMailFile mail, const TMailAccount& account,
                           const std::string* templateText, const Settings& settings,
                           const std::string& viewName, AttachmentSaveReport& report) {
    AnswerForm form;
    bool viewIsHtml = false;
    std::string content;
    StringList inlineFiles;
    if (mode != AnswerMode::New) {
        viewIsHtml = ShowStoredMessage(mail, viewName, CidLinkMode::FullPath, false, inlineFiles, report);
        // UserFolder is joined without a separator, so it has to end with one.
        content = ReadView(UserFolder + viewName, viewIsHtml);
    }
    // Comes before the expansion, so the template sees the cleared Cc as well.
    if (mode != AnswerMode::SendAgain && mode != AnswerMode::ReplyAll) mail.Cc.clear();
    // Has to run before AnswerRecipients, which builds the visible CC from mail.Cc.
    const std::string storedBcc = mode == AnswerMode::SendAgain ? SplitStoredBcc(mail) : std::string();
    if (mail.Cc == "; " || mail.Cc == ";") mail.Cc.clear();

    TTemplate tmpl;
    const std::string text = templateText != nullptr ? *templateText : BuiltInTemplateText(mode);
    // Sending again without a user template leaves tmpl empty, so nothing below takes a subject,
    // account or file from it. Only the copy passed here has its macros neutralized; mail itself
    // keeps its real texts for the recipients and the subject.
    if (mode != AnswerMode::SendAgain || templateText != nullptr)
        ExpandTemplate(text, account, WithoutQuoteMacros(mail), tmpl);

    // A mail sent again is the page itself, not a quotation. In the last branch an HTML mail is
    // cut down to its body, since it goes inside the template's page.
    if (mode == AnswerMode::SendAgain && templateText == nullptr)
        form.Page = viewIsHtml ? content : TextToHtmlPage(content, false, true);
    else if (mode == AnswerMode::New)
        form.Page = TemplatePage(tmpl, settings.EditorLeftToRight);
    else
        form.Page = QuoteIntoPage(TemplatePage(tmpl, settings.EditorLeftToRight),
                                  viewIsHtml ? BodyInnerHtml(content) : content, viewIsHtml);
    form.Html = AnswerIsHtml(mode, viewIsHtml, settings.ReplyFormat, settings.NewMessageFormat, tmpl.IsHtml);

    // The saved files go into tmpl.Attachments, so the form's list is copied only afterwards.
    // Reply and ReplyAll leave the mail's attachments out.
    if ((mode == AnswerMode::Forward || mode == AnswerMode::SendAgain) && mail.AttachmentCount > 0)
        SaveStoredAttachments(mail, UserFolder + "temp/", tmpl.Attachments, report);
    form.Attachments = tmpl.Attachments;
    if (mode != AnswerMode::New)
        for (const std::string& file : inlineFiles)
            form.RelatedFiles.Add(file);
    if (mode != AnswerMode::SendAgain)
        for (const std::string& file : tmpl.RelatedFiles)
            form.RelatedFiles.Add(file);

    form.Subject = mode == AnswerMode::SendAgain ? mail.Subject : tmpl.NewSubject;
    form.Account = mode == AnswerMode::New ? settings.DefaultAccountName : mail.Account;
    // An account named by the template wins over the default account and the mail's own.
    if (!tmpl.MailAccount.empty()) form.Account = tmpl.MailAccount;
    form.Addresses = AnswerRecipients(mode, mail, account.Address, tmpl, settings.CcBccAlwaysVisible);
    // Stored BCC addresses come before the template's. The fields are shown even if the settings
    // hide them, so that the user sees who gets a hidden copy.
    if (!storedBcc.empty()) {
        form.Addresses.Bcc = AppendAddresses(storedBcc, form.Addresses.Bcc);
        form.Addresses.ShowCcBcc = true;
    }
    if (mode == AnswerMode::Reply || mode == AnswerMode::ReplyAll) form.ReplyToId = mail.Id;
    // The move empties mail, so it stays the last use; Id and the addresses are read before it.
    if (mode == AnswerMode::SendAgain || mode == AnswerMode::Reply || mode == AnswerMode::ReplyAll)
        form.AnsweredMail = std::move(mail);
    return form;
}

AnswerForm BuildNewMailForm(const TMailAccount& account, const std::string& to, const std::string& subject,
                            const std::string& body, const std::string& attachmentFiles,
                            const Settings& settings) {
    TTemplate tmpl;
    // There is no mail to answer, so the template is expanded against an empty record.
    ExpandTemplate(BuiltInTemplateText(AnswerMode::New), account, TMailFile{}, tmpl);
    for (std::size_t pos = 0; pos <= attachmentFiles.size();) {
        std::size_t end = attachmentFiles.find(';', pos);
        if (end == std::string::npos) end = attachmentFiles.size();
        std::string piece = attachmentFiles.substr(pos, end - pos);
        piece.erase(0, piece.find_first_not_of(' '));
        std::error_code ec;
        // The error code overload does not throw: a path that cannot be examined is skipped like a
        // missing file. "a.txt; b.txt" is tried as "a.txt" and "b.txt".
        if (!piece.empty() && std::filesystem::is_regular_file(piece, ec)) tmpl.Attachments.Add(piece);
        pos = end + 1;
    }
    AnswerForm form;
    if (!subject.empty()) tmpl.NewSubject = subject;
    if (body.empty()) {
        form.Page = TemplatePage(tmpl, settings.EditorLeftToRight);
        for (const std::string& file : tmpl.RelatedFiles)
            form.RelatedFiles.Add(file);
    } else {
        // A separate template holds the body, so the new-mail template's text and related files
        // are left out. Its attachments, account, CC and BCC still apply below.
        TTemplate text;
        text.Text = body;
        form.Page = TemplatePage(text, settings.EditorLeftToRight);
    }
    form.Html = settings.NewMessageFormat == 0 || tmpl.IsHtml;
    form.Attachments = tmpl.Attachments;
    form.Subject = tmpl.NewSubject;
    form.Account = !tmpl.MailAccount.empty() ? tmpl.MailAccount : account.Name;
    form.Addresses.To = to.empty() ? std::string() : ExtractAddress(to);
    form.Addresses.Cc = tmpl.CC;
    form.Addresses.Bcc = tmpl.BCC;
    form.Addresses.ShowCcBcc = !tmpl.CC.empty() || !tmpl.BCC.empty() || settings.CcBccAlwaysVisible;
    return form;
}

} // namespace zora

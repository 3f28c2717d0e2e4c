/*
 * Turns a compose window's content into a MIME message and its index record. BuildOutgoingMessage
 * adds the footers, collects and checks the attachments, has BuildMimeBody make the part tree,
 * then sets the headers and fills the record. The order matters: the record's attachment count
 * relies on what BuildMimeBody put there, and one Message-ID goes into both message and record.
 * The other public functions make that ID, wrap plain text and give the message as file text.
 */
#include "transfer/outgoing_message.h"

#include "addressbook/address_file.h"
#include "compose/template_helpers.h"
#include "core/attachment_zip.h"
#include "core/core_globals.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/line_wrapping.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "maillib/machine_info.h"
#include "maillib/message.h"
#include "transfer/mail_footers.h"
#include "transfer/mime_body.h"
#include "transfer/priority_maps.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sstream>

namespace zora {

namespace {

constexpr int kCreateMessageText = 39;
constexpr int kReceiversText = 40;
constexpr int kAttachmentsText = 41;
constexpr const char* kMailBodyFailure = "Failure by creating the mailbody";

bool IsDomain(std::string_view text) {
    if (text.empty() || text.front() == '.' || text.back() == '.' ||
        text.find("..") != std::string_view::npos)
        return false;
    for (const char c : text)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
    return true;
}

std::string RandomHex() {
    // One generator per thread, since mails are built on several threads and a shared one would
    // need a lock.
    thread_local std::mt19937_64 rng(std::random_device{}());
    // Two 64-bit numbers of 16 digits each, zero-padded, and the closing null: 33 characters.
    char buf[33];
    std::snprintf(buf, sizeof buf, "%016llx%016llx", static_cast<unsigned long long>(rng()),
                  static_cast<unsigned long long>(rng()));
    return buf;
}

// The attachment text's items; an empty one (the trailing "; ") is no item.
StringList AttachmentPaths(const std::string& text) {
    StringList paths;
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t end = text.find(';', from);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(from, end - from);
        // Removes leading blanks. From "/a.txt; /b.txt; " come "/a.txt", " /b.txt" and " "; the
        // last has no other character, so the whole piece is erased and dropped below.
        item.erase(0, item.find_first_not_of(' '));
        if (!item.empty()) paths.Add(item);
        from = end + 1;
    }
    return paths;
}

// Looks only at existence and file type, so that the error can name the path before any body is
// built. Reading the files comes later and can still fail.
void RequireReadable(const StringList& paths) {
    for (const std::string& path : paths) {
        // With an error code the checks don't throw; a path that can't be examined counts as
        // missing.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec))
            throw MailBuildError("the file \"" + path + "\" does not exist");
        if (!std::filesystem::is_regular_file(path, ec))
            throw MailBuildError("\"" + path + "\" is not a file");
    }
}

// Header texts are UTF-8 and go out as UTF-8 encoded words whatever the
// charset of the body: an encoded word names its own charset, so every
// reader gets the letters back.
void SetHeaderCharset(TIdMessage& m) {
    m.OnInitializeISO = [](TTransfer& transfer, char& letter, std::string& charset) {
        transfer = TTransfer::bit8;
        // "B" selects Base64 for the encoded words.
        letter = 'B';
        charset = kUtf8;
    };
}

// An empty piece between two ";" is no recipient.
void DropEmptyAddresses(TIdEMailAddressList& list) {
    // Runs backwards so that a deletion doesn't shift entries still to be visited; the test before
    // the decrement also ends the loop at once for an empty list.
    for (std::size_t i = list.Count(); i-- > 0;)
        if (list[i].Address.empty()) list.Delete(i);
}

// The Message-ID of the answered mail: its record Id after the first "-".
std::string ReferencedMessageId(const std::string& recordId) {
    return recordId.find('-') == std::string::npos ? recordId : TextAfterDash(recordId);
}

} // namespace

std::string NewMessageId(const std::string& senderAddress) {
    // The last "@" counts, as a quoted local part may contain one too. An address without "@"
    // leaves the domain empty, which leads to the computer name.
    const std::size_t at = senderAddress.rfind('@');
    std::string domain = at == std::string::npos ? std::string() : senderAddress.substr(at + 1);
    if (!IsDomain(domain)) domain = LocalComputerName();
    if (!IsDomain(domain)) domain = "localhost";
    return "<" + RandomHex() + "@" + domain + ">";
}

std::string MessageFileText(TIdMessage& message) {
    std::ostringstream text;
    message.SaveToStream(text);
    StringList lines;
    lines.SetText(text.str());
    if (lines.Count() > 0 && lines[lines.Count() - 1] == ".") lines.Delete(lines.Count() - 1);
    // Undoes the doubling of a leading dot: "..text" becomes ".text" and a body line ".." becomes
    // ".".
    for (std::size_t i = 0; i < lines.Count(); ++i)
        if (lines[i].starts_with("..")) lines[i].erase(0, 1);
    return lines.Text();
}

StringList PlainTextForSending(const std::string& utf8Text) {
    StringList lines;
    const auto settings = CurrentSettings();
    int column = 76;
    const std::string& text = settings->LineBreakColumn;
    if (settings->AutoLineBreak) {
        // from_chars leaves column untouched when the setting is no number or doesn't fit an int,
        // so "72" wraps at 72 but an empty text at 76.
        std::from_chars(text.data(), text.data() + text.size(), column);
        lines.SetText(WrapLinesKeepLinks(utf8Text, column));
    } else {
        lines.SetText(utf8Text);
    }
    return lines;
}

std::string BuildOutgoingMessage(OutgoingMail& mail, const TMailAccount& account,
                                 std::unique_ptr<TIdMessage>& message, TMailFile& record) {
    // Holds the failure text of the step in progress. It is set before each step, so the catch at
    // the end can tell which one threw.
    std::string error = MessageTexts[kCreateMessageText];
    try {
        // Emptied first, because BuildMimeBody appends to it.
        record.Attachments.clear();
        // The footers are written into the caller's mail, not into a copy.
        if (mail.IsHtml) mail.HtmlBody.SetText(AppendHtmlFooter(mail.HtmlBody));
        mail.TextBody.SetText(AppendTextFooter(mail.TextBody));

        error = MessageTexts[kAttachmentsText];
        StringList attachments = AttachmentPaths(mail.AttachmentText);
        // Checked before zipping, so a missing file is reported by its own path.
        RequireReadable(attachments);
        if (mail.ZipAttachments && !attachments.Empty())
            ZipAttachments(GetAttachmentZipName(), attachments, *DoNotZipExtensions.Snapshot());

        error = kMailBodyFailure;
        message = BuildMimeBody(mail.TextBody, mail.HtmlBody, mail.CharsetMode, record, mail.IsHtml,
                                mail.RelatedFiles, attachments);
        TIdMessage& m = *message;
        m.SetAttachmentTempDirectory(UserFolder + "temp");
        m.SetEncoding(TIdMessageEncoding::meMIME);
        m.References = ReferencedMessageId(mail.References);
        // Mail programs thread a reply by In-Reply-To as much as by References.
        if (!m.References.empty()) m.SetInReplyTo(m.References);
        m.Priority = XPriorityToPriority(mail.Priority);

        error = MessageTexts[kReceiversText];
        AddCcBccLists(m, mail.CcText, mail.BccText);
        // Must follow AddCcBccLists, which fills both lists.
        DropEmptyAddresses(m.CCList);
        DropEmptyAddresses(m.BccList);
        SaveAddressList();
        // The same ID goes into the message and into record.Id, from which ReferencedMessageId
        // takes it when this mail is answered later.
        const std::string messageId = NewMessageId(account.Address);
        const double now = NowDayCount();
        m.Subject = mail.Subject;
        m.Recipients.SetEMailAddresses(mail.ToText);
        m.SetUseNowForDate(true);
        m.From().Name = account.DisplayName;
        m.From().Address = account.Address;
        if (!account.ReplyToAddress.empty()) m.ReplyTo.SetEMailAddresses(account.ReplyToAddress);
        m.SetMsgId(messageId);
        m.ExtraHeaders.SetValue("Message-ID", messageId);
        if (mail.WantReceipt) m.ReceiptRecipient.Address = account.Address;
        SetHeaderCharset(m);

        record.Subject = mail.Subject;
        record.ToAddress = mail.ToText;
        record.Date = now;
        record.From = account.Address;
        record.Account = account.Name;
        record.Deleted = false;
        record.SyncState = 3;
        record.Id = DateTimeNamePrefix() + messageId;
        record.Cc = mail.BccText + "; " + mail.CcText;
        record.Priority = mail.Priority;
        record.IsHtml = mail.IsHtml;
        record.Spare = 0;
        // Taken after BuildMimeBody, so the pictures it used are counted as well as the attached
        // files.
        record.AttachmentCount = static_cast<std::int64_t>(record.Attachments.size());
        return {};
    } catch (const std::exception& e) {
        return error + " (" + e.what() + ")";
    }
}

} // namespace zora

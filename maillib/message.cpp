/*
 * Resets a mail's fields, normalizes values as they are set and picks defaults that handlers can
 * override. A new message goes through the same clearing as a reused one, so both start from the
 * same header state. Setters that derive a value store the result at once, so readers get it
 * without further work. The charset and attachment hooks differ in order: the charset handler runs
 * after the defaults are chosen, the attachment handler before the fallback is made.
 */
#include "maillib/message.h"

#include "core/ascii.h"
#include "maillib/machine_info.h"

namespace zora {

namespace {

// Each side is checked on its own, so "a@b" and "<a@b" both become "<a@b>". An empty id stays
// empty, which keeps "no id" distinct from "<>".
std::string InAngleBrackets(std::string_view id) {
    if (id.empty()) return {};
    std::string out(id);
    if (out.front() != '<') out.insert(0, 1, '<');
    if (out.back() != '>') out += '>';
    return out;
}

} // namespace

std::string_view MessageFlagName(TIdMessageFlag flag) {
    switch (flag) {
    case mfAnswered:
        return "\\Answered";
    case mfFlagged:
        return "\\Flagged";
    case mfDeleted:
        return "\\Deleted";
    case mfDraft:
        return "\\Draft";
    case mfSeen:
        return "\\Seen";
    case mfRecent:
        return "\\Recent";
    }
    // Reached by combined bits: mfDraft | mfSeen is 24, which matches no case.
    return {};
}

TIdMessage::TIdMessage() {
    Clear();
}

void TIdMessage::Clear() {
    ClearHeader();
    ClearBody();
}

void TIdMessage::ClearBody() {
    MessageParts.Clear();
    Body.Clear();
}

void TIdMessage::ClearHeader() {
    CCList.Clear();
    BccList.Clear();
    FromList.Clear();
    ReplyTo.Clear();
    Recipients.Clear();
    Date = 0;
    NewsGroups.Clear();
    Organization.clear();
    References.clear();
    Subject.clear();
    Priority = TIdMessagePriority::mpNormal;
    ReceiptRecipient = {};
    Sender = {};
    ContentType.clear();
    CharSet.clear();
    ContentTransferEncoding.clear();
    ContentDisposition.clear();
    Headers.Clear();
    ExtraHeaders.Clear();
    MIMEBoundary.Clear();
    Flags = 0;
    msgId_.clear();
    UID.clear();
    LastGeneratedHeaders.Clear();
    // Assigned directly, because SetEncoding would also overwrite the attachment encoding.
    encoding_ = TIdMessageEncoding::meDefault;
    ConvertPreamble = true;
    SavingToFile = false;
    IsMsgSinglePartMime = false;
}

void TIdMessage::InitializeISO(TTransfer& transfer, char& letter, std::string& charset) {
    transfer = TTransfer::bit8;
    letter = 'B';
    charset = IdGetDefaultCharSet();
    if (AsciiEqualIgnoreCase(charset, "ISO-2022-JP"))
        transfer = TTransfer::iso2022jp;
    else if (AsciiEqualIgnoreCase(charset, "ISO-8859-1"))
        letter = 'Q';
    DoInitializeISO(transfer, letter, charset);
}

void TIdMessage::DoInitializeISO(TTransfer& transfer, char& letter, std::string& charset) {
    if (OnInitializeISO) OnInitializeISO(transfer, letter, charset);
}

TIdAttachment& TIdMessage::DoCreateAttachment(const StringList& headers) {
    if (OnCreateAttachment) {
        // A supplied attachment is returned as it is; only the fallback is added to MessageParts
        // here.
        if (TIdAttachment* supplied = OnCreateAttachment(*this, headers)) return *supplied;
    }
    return MessageParts.Add<TIdAttachmentFile>();
}

bool TIdMessage::IsBodyEmpty() const {
    for (const std::string& line : Body) {
        for (const char c : line) {
            if (c != '\r' && c != '\n' && c != '\t' && c != ' ') return false;
        }
    }
    return true;
}

TIdEMailAddressItem& TIdMessage::From() {
    if (FromList.Count() == 0) FromList.Add();
    return FromList[0];
}

void TIdMessage::SetUseNowForDate(bool value) {
    // Passing false fixes Date at the current moment, replacing a date set earlier.
    Date = value ? 0 : NowDayCount();
}

void TIdMessage::SetEncoding(TIdMessageEncoding value) {
    encoding_ = value;
    // Replaces an earlier SetAttachmentEncoding, so a differing choice must be set afterwards.
    MessageParts.SetAttachmentEncoding(value == TIdMessageEncoding::meMIME ? "MIME" : "UUE");
}

void TIdMessage::SetMsgId(std::string_view value) {
    msgId_ = InAngleBrackets(value);
}

void TIdMessage::SetInReplyTo(std::string_view value) {
    inReplyTo_ = InAngleBrackets(value);
}

void TIdMessage::SetAttachmentTempDirectory(std::string_view value) {
    if (!value.empty() && value.back() == '/') value.remove_suffix(1);
    attachmentTempDirectory_ = value;
}

} // namespace zora

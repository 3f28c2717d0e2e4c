#include "transfer/message_filing.h"

#include "core/address_helpers.h"
#include "core/attachment_zip.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "core/unicode_case.h"
#include "store/folder_counters.h"
#include "store/folder_paths.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/list_handover.h"
#include "store/message_index.h"
#include "store/stored_attachments.h"
#include "store/stored_message.h"
#include "store/unread_list.h"
#include "transfer/check_run.h"
#include "transfer/incoming_filters.h"
#include "transfer/index_group_save.h"
#include "transfer/receipt_file.h"
#include "transfer/transfer_globals.h"

#include <cstdlib>

namespace zora {

namespace {

// A file that could not be written goes to the check's log.
class LoggedSaveReport final : public AttachmentSaveReport {
public:
    void CouldNotSave(const std::string& text) override { CheckLog(text); }
};

bool SenderBlackListed(const TMailFile& record) {
    return BlackListSnapshot.IndexOf(ExtractAddress(record.From)) >= 0;
}

// The folder below the incoming folder; folderCreated tells whether its
// settings were added now. The incoming folder itself when the name gives no
// folder that may exist.
std::string SubFolderOfIncoming(const TMailAccount& account, const std::string& name, bool& folderCreated) {
    if (name.empty()) return account.IncomingFolder;
    const std::string folder = account.IncomingFolder + name + "\\";
    // Known already for most mails: adding it would write the settings file again.
    if (FindFolderSettings(folder) >= 0) return folder;
    if (!AddFolderSettings(folder)) return account.IncomingFolder;
    folderCreated = true;
    return folder;
}

void ChooseFolder(MailToFile& mail, const std::string* httpMailFolder) {
    TMailFile& record = mail.Record;
    const TMailAccount& account = mail.Account;
    // The record starts in the incoming folder.
    if (!SenderBlackListed(record)) {
        if (httpMailFolder != nullptr)
            record.Folder = SubFolderOfIncoming(account, StripPathChars(*httpMailFolder), mail.FolderCreated);
        else if (account.Protocol == 1)
            record.Folder = SubFolderOfIncoming(account, mail.MailboxPath, mail.FolderCreated);
        return;
    }
    if (httpMailFolder != nullptr) {
        if (record.OrigFolder.empty()) record.OrigFolder = record.Folder;
        record.SyncState = 3;
    } else if (account.Protocol == 1) {
        record.SyncState = 3; // the move is mirrored on the server
    }
    record.Folder = account.SpamFolder;
}

// The bare address a read receipt is asked for; empty when none is.
std::string ReceiptAddress(const TIdMessage& message) {
    if (message.ReceiptRecipient.Address.empty()) return {};
    std::string address = ExtractAddress(message.ReceiptRecipient.Address);
    BlankControlChars(address); // one line of a four-line list
    return address;
}

// A copy in the attachments folder is a convenience: the stored mail keeps
// the part, so a file that cannot be written or unpacked is only logged.
void SaveToAttachmentsFolder(TIdAttachment& part, bool unzip) {
    LoggedSaveReport report;
    try {
        SaveAttachmentPart(part, UserFolder + "Attachments/", unzip, report);
    } catch (const ZipError& e) {
        CheckLog(e.what());
    } catch (const FileError& e) {
        CheckLog(e.what());
    }
}

void AddNewMailCount(const std::string& folder) {
    for (std::size_t i = 0; i + 1 < NewMailCounts.Count(); i += 2) {
        if (NewMailCounts[i] != folder) continue;
        NewMailCounts[i + 1] = std::to_string(std::strtol(NewMailCounts[i + 1].c_str(), nullptr, 10) + 1);
        return;
    }
    NewMailCounts.Add(folder);
    NewMailCounts.Add("1");
}

} // namespace

bool StoreDownloadedMail(MailToFile& mail, const std::string* httpMailFolder, const FilingHooks& hooks) {
    const auto stopped = [&] { return hooks.Stopped && hooks.Stopped(); };
    const auto stepDone = [&] {
        if (hooks.StepDone) hooks.StepDone();
    };
    if (stopped()) return false;
    FillDownloadedRecord(mail.Record, mail.Message, mail.Texts, mail.Account, mail.Uid);
    // Read before storing: the display copy is written from the message,
    // which loses its header fields then.
    mail.ReceiptAddress = ReceiptAddress(mail.Message);
    stepDone();

    if (stopped()) return false;
    ChooseFolder(mail, httpMailFolder);
    stepDone();

    if (stopped()) return false;
    const auto settings = CurrentSettings();
    const bool renamed = ListAttachments(mail.Record, mail.Message, [&](TIdAttachment& part) {
        if (settings->SaveAttachmentsInFolder) SaveToAttachmentsFolder(part, settings->AutoUnzipAttachments);
    });
    stepDone();

    if (stopped()) return false;
    // Taken before storing, which empties the message's header fields.
    const TIdHeaderList headers = mail.Message.Headers;
    StringList textLines;
    textLines.SetText(UnicodeLowerCase(MessageText(mail.Message)));
    // A renamed attachment lives only in the message: the stored copy is
    // written from it, so that the copy lists the name the record does.
    if (renamed)
        StoreMessageRecord(mail.Record, mail.Message);
    else
        StoreMessage(mail.Record, mail.Message, mail.Raw);
    stepDone();

    IncomingFilterMail filtered{headers, textLines, mail.Record, mail.Account};
    try {
        ApplyIncomingFilterRules(filtered);
    } catch (const std::exception& e) {
        // The mail is filed all the same, where the rules left it.
        CheckLog(std::string("Filter rules: ") + e.what());
    }
    mail.DeleteOnServer = filtered.DeleteOnServer;
    mail.Read = filtered.Read || mail.Seen;
    stepDone();

    TFolder folder;
    LoadFolderSettings(mail.Record.Folder, folder);
    mail.Notify = !folder.NoNewMailMessage;
    stepDone();
    return true;
}

void IndexDownloadedMail(MailToFile& mail) {
    AddDownloadedRecord(mail);
    ShowDownloadedMail(mail);
}

void AddDownloadedRecord(MailToFile& mail) {
    // The lines are made before the lock, which every save thread takes.
    std::vector<std::string> encoded = EncodeMailRecord(mail.Record);
    const LockGuard head(MailHeadLock);
    InsertMailRecord(std::move(encoded));
    NoteUnsavedRecord();
    // A fill that walked the index before this has not listed the mail.
    MessageListRefilled = false;
}

void ShowDownloadedMail(const MailToFile& mail) {
    // The tree belongs to the main thread: the change waits there.
    PostFolderCaptionChange(mail.Record.Folder, 1, CountsAsNew(mail.Record.Folder, !mail.Read), true);
    try {
        // Tested and queued in one hold of the lock under which a fill sets
        // the flag and drops the queue, so the row is neither listed twice
        // nor dropped unlisted.
        const LockGuard rows(ListRowsLock);
        if (!MessageListRefilled) AppendHeaderRecord(mail.Record, !mail.Read);
    } catch (...) {
        // The list row is a convenience: the next fill shows the mail anyway.
    }
}

MailToFile::MailToFile(const TMailAccount& account, TIdMessage& message, std::string& raw, TMailFile& record,
                       const DownloadedTexts& texts, std::string uid, bool seen)
    : Account(account), Message(message), Raw(raw), Record(record), Texts(texts), Uid(std::move(uid)),
      Seen(seen) {}

void QueueReceiptRequest(const MailToFile& mail) {
    if (mail.ReceiptAddress.empty()) return;
    const LockGuard receipts(ReceiptListLock);
    ReceiptList.Add(mail.Record.Id);
    ReceiptList.Add(mail.ReceiptAddress);
    ReceiptList.Add(mail.Texts.SubjectText);
    ReceiptList.Add(mail.Record.ToAddress);
    SaveReceiptList();
}

void AnnounceDownloadedMail(const MailToFile& mail, const AnnounceRules& rules) {
    const TMailFile& record = mail.Record;
    {
        const LockGuard counting(SaveCountLock);
        if (mail.Notify && !mail.Seen) {
            const LockGuard ticker(TickerItemsLock);
            TickerItems.Add(record.ToAddress);
            TickerItems.Add(record.Subject);
            TickerItems.Add(record.From);
        }
        AddNewMailCount(record.Folder);
    }
    if (!mail.Read) {
        if (rules.SaveUnreadFile)
            AppendUnread(record);
        else
            AppendUnreadMark(record);
    }
    if (mail.FolderCreated) FolderTreeChanged = true;
    const std::string address = ExtractAddress(record.From);
    const LockGuard unread(UnreadLock);
    if (!rules.AddressOnlyWhenNew || AddressList.IndexOf(address) < 0) AddressList.Add(address);
}

std::string FilingFailureText() {
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

} // namespace zora

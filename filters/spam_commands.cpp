/*
 * Trains the word model and runs the spam test and filter rules over mails that are already in the
 * index. Rows are matched to their records under MailHeadLock, and changes are written back line
 * by line into MailHeadList. The two manual runs share RunManualFilters, which saves the index,
 * publishes the filter lists and then refreshes the window. For one mail FilterOneMail judges spam
 * before it applies the rules, so the rules see the folder the spam test chose.
 */
#include "filters/spam_commands.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/unicode_case.h"
#include "filters/filter_hooks.h"
#include "filters/filter_lists.h"
#include "filters/filter_rules.h"
#include "filters/spam_test.h"
#include "store/folder_counters.h"
#include "store/folder_tree.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/unread_list.h"
#include "transfer/account_list.h"

#include <optional>

namespace zora {

namespace {

namespace L = index_line;

constexpr std::size_t kRowsMovedText = 706;

// The first line of the row's record; none when the index has no such record.
// The caller holds MailHeadLock.
std::optional<std::size_t> FindRowRecord(const MessageRowFields& row, TMailFile& record) {
    double date = 0;
    try {
        date = ParseIndexDate(row.DateText);
    } catch (const StoreError&) {
        return std::nullopt;
    }
    const long after = FindMailRecord(record, row.Id, row.From, row.Subject, row.ToAddress, date);
    if (after < 0) return std::nullopt;
    // The search returns the index just behind the record, which has FixedLines lines and one more
    // per attachment. With two attachments the start is therefore after - FixedLines - 2.
    const std::size_t first =
        static_cast<std::size_t>(after) - L::FixedLines - static_cast<std::size_t>(record.AttachmentCount);
    try {
        ReadMailHeadRecord(record, first);
    } catch (const StoreError&) {
        return std::nullopt; // a damaged record is left as it is
    }
    return first;
}

// Takes plain text and encodes it; a line copied from the index is already encoded and must go
// through MailHeadList.SetLine instead.
void SetLine(std::size_t first, std::size_t line, const std::string& text) {
    MailHeadList.SetLine(first + line, EncodeStoreLine(text));
}

// The index saved however the loop over it ends.
class IndexSaveAtEnd {
public:
    IndexSaveAtEnd() = default;
    IndexSaveAtEnd(const IndexSaveAtEnd&) = delete;
    IndexSaveAtEnd& operator=(const IndexSaveAtEnd&) = delete;
    // The destructor may run while an exception is passing through, where a second one would end
    // the program, so a failed save is swallowed.
    ~IndexSaveAtEnd() {
        try {
            SafeSaveMailHead();
        } catch (...) {
            // The index stays in memory and is saved with the next change.
        }
    }
};

// Takes a mail's unread mark off for the rules and puts it back afterwards
// unless the rules marked it read, also when they failed.
class UnreadMarkAside {
public:
    explicit UnreadMarkAside(const TMailFile& mail, const std::string& dateText) : mail_(mail) {
        // A mark that was found means the mail is unread, hence the negation. The rules receive
        // Read by reference and can set it, which keeps the destructor from restoring the mark.
        Read = !FindUnread(mail.Subject, mail.From, dateText, mail.Id, true);
    }
    UnreadMarkAside(const UnreadMarkAside&) = delete;
    UnreadMarkAside& operator=(const UnreadMarkAside&) = delete;
    ~UnreadMarkAside() {
        if (Read) return;
        try {
            AppendUnread(mail_);
        } catch (...) {
            // The mark stays in memory; the file is written with the next change.
        }
    }
    bool Read = false;

private:
    // A reference, not a copy: the mark is put back from the record as the rules left it. The mail
    // must outlive this object.
    const TMailFile& mail_;
};

// The caller holds MailHeadLock, and mail must be the record that starts at first. An exception
// before the SetLine calls leaves the record's lines as they were.
void FilterOneMail(const FilterLists& lists, std::size_t first, TMailFile& mail) {
    const std::string storedText = GetStoredMessageText(mail);
    const std::string text = UnicodeLowerCase(storedText);
    StringList textLines;
    textLines.Add(text);
    TMailAccount account;
    GetAccountByName(mail.Account, account);
    JudgeSpam(lists, mail, account, text, StoredBayesText(mail, storedText) + "\r\n", SpamJudge::ManualRun);
    // The date comes from the index line because the unread mark is looked up by its text, not by
    // the number in the record.
    UnreadMarkAside unread(mail, DecodeStoreLine(MailHeadList[first + L::Date]));
    // Replies are not allowed here, which is why an empty reply function will do. The returned
    // flags are dropped, so actions 3 and 11 have no effect in a manual run.
    ApplyFilterRules(lists, textLines, mail, account, false, false, unread.Read, true, true, {});
    // Lines are replaced, not added or removed, so the positions of the other records stay valid
    // for the loops that call this.
    SetLine(first, L::SyncState, std::to_string(mail.SyncState));
    SetLine(first, L::Folder, mail.Folder);
    SetLine(first, L::OrigFolder, mail.OrigFolder);
    SetLine(first, L::Priority, std::to_string(mail.Priority));
    if (mail.Answered) SetLine(first, L::Answered, "1");
}

template <typename EachRecord>
void RunManualFilters(EachRecord eachRecord, const std::function<void()>& refresh) {
    // One set of lists serves the whole run, so all its mails are judged by the same rules.
    const std::shared_ptr<const FilterLists> lists = TakeFilterLists();
    {
        const LockGuard head(MailHeadLock);
        // Declared after the lock and so destroyed before it: the index is saved while
        // MailHeadLock is still held, also when a mail's filtering throws.
        const IndexSaveAtEnd save;
        eachRecord([&](std::size_t first, TMailFile& mail) { FilterOneMail(*lists, first, mail); });
    }
    PublishFilterLists(lists);
    if (refresh) refresh();
}

} // namespace

void TrainRows(const std::vector<MessageRowFields>& rows, bool spam) {
    for (const MessageRowFields& row : rows) {
        TMailFile mail;
        {
            // The lock covers only the search; reading the text and training work on the copied
            // record without it.
            const LockGuard head(MailHeadLock);
            if (!FindRowRecord(row, mail)) continue;
        }
        const std::string text = StoredBayesText(mail, GetStoredMessageText(mail));
        spam ? TrainSpam(BayesModel, text) : TrainHam(BayesModel, text);
    }
    // A failure leaves the function here, before the lists are published, though the model in
    // memory has already been trained.
    SaveBayesFile();
    PublishFilterLists(TakeFilterLists());
}

void SpamButtonClick(bool hamMode) {
    if (!StoreWindow) return;
    const std::vector<MessageRowFields> rows = StoreWindow->SelectedRows();
    long last = -1;
    const long firstSelected = StoreWindow->FirstSelectedRow();
    {
        const LockGuard head(MailHeadLock);
        const IndexSaveAtEnd save;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const MessageRowFields& row = rows[i];
            // Set before the record is looked up, so a row without a record counts too: first row
            // 4 and three rows give 6.
            last = firstSelected + static_cast<long>(i);
            TMailFile mail;
            const std::optional<std::size_t> first = FindRowRecord(row, mail);
            if (!first) continue;
            // Filled only when empty, so a mail moved several times keeps the first folder it came
            // from. The line is copied in its stored form.
            if (mail.OrigFolder.empty())
                MailHeadList.SetLine(*first + L::OrigFolder, MailHeadList[*first + L::Folder]);
            // The same state that JudgeSpam gives a mail it moves.
            SetLine(*first, L::SyncState, "3");
            const std::string target = hamMode ? GetAccountInboxFolder(mail.Account, row.Folder)
                                               : GetAccountSpamFolder(mail.Account, row.Folder);
            SetLine(*first, L::Folder, target);
            const bool unread = FindUnread(mail.Subject, mail.From, row.DateText, mail.Id, false);
            // The mail is taken off one folder's caption and added to the other's; whether it
            // counts as new is asked for each folder separately.
            UpdateFolderCaption(row.Folder, -1, CountsAsNew(row.Folder, unread), true);
            UpdateFolderCaption(target, 1, CountsAsNew(target, unread), true);
            const std::string text = StoredBayesText(mail, GetStoredMessageText(mail));
            hamMode ? TrainHam(BayesModel, text) : TrainSpam(BayesModel, text);
        }
    }
    try {
        SaveBayesFile();
    } catch (const std::exception&) {
        // The model is saved with the next training.
    }
    // Done even when the save failed, because the model in memory has changed. The window is
    // updated after MailHeadLock has been released.
    PublishFilterLists(TakeFilterLists());
    StoreWindow->DeleteSelectedRows();
    StoreWindow->FitListColumn();
    StoreWindow->SelectListItem(last);
    StoreWindow->ShowRowCount();
}

void ApplyFiltersToRows(const std::vector<MessageRowFields>& rows, const std::function<void()>& refresh) {
    RunManualFilters(
        [&](const auto& filter) {
            for (const MessageRowFields& row : rows) {
                TMailFile mail;
                if (const std::optional<std::size_t> first = FindRowRecord(row, mail)) filter(*first, mail);
            }
        },
        refresh);
}

void ApplyFiltersToFolder(const std::string& folder, const std::function<void()>& refresh) {
    RunManualFilters(
        [&](const auto& filter) {
            // Walking on from r is possible because the filter keeps the number of lines; a mail
            // the rules move to another folder stays at its place in the index.
            for (std::size_t r = MailHeadList.FirstRecord(); r != MailIndexList::npos;
                 r = MailHeadList.NextRecord(r)) {
                if (DecodeStoreLine(MailHeadList[r + L::Folder]) != folder) continue;
                TMailFile mail;
                try {
                    ReadMailHeadRecord(mail, r);
                } catch (const StoreError&) {
                    continue; // a damaged record is left as it is
                }
                filter(r, mail);
            }
        },
        refresh);
}

} // namespace zora

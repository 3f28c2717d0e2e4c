/*
 * Takes one account through its check: connect, upload local changes unless only headers are
 * wanted, walk the mailboxes in list order, sign off and save the index. Both entry points share
 * this path and differ in one flag. The walk overwrites the entries of the global ImapFolderList
 * with result marks, so walk.Mailboxes keeps the names.
 */
#include "transfer/imap_check.h"

#include "core/language_texts.h"
#include "transfer/check_run.h"
#include "transfer/imap_connect.h"
#include "transfer/imap_mailbox_walk.h"
#include "transfer/imap_setup.h"
#include "transfer/imap_upload.h"
#include "transfer/server_uid_marks.h"
#include "transfer/transfer_globals.h"

namespace zora {

namespace {

constexpr std::size_t kAccountStartText = 514;
constexpr std::size_t kAccountDoneText = 610;
constexpr std::size_t kConnectedText = 643;

void CheckAccount(ChkMThread& run, ImapComponents& imap, bool headersFirst) {
    const TMailAccount& account = CurrentCheckAccount;
    ResetServerFlags(account.Name);
    CheckLog(LanguageTexts[kAccountStartText]);
    if (!ConnectImap(run, imap)) return;
    ImapWalk walk;
    walk.HeadersFirst = headersFirst;
    walk.Mailboxes = ImapFolderList;
    CheckLog(LanguageTexts[kConnectedText] + ":");
    if (!headersFirst) run.RefreshView = true;
    if (CheckCancelled(run)) return;

    if (!headersFirst) {
        // Must precede the walk: when a mailbox is walked, the UIDs held for it in walk.Flagged
        // are expunged along with those queued there.
        ImapUploadChanges(run, imap, account, walk.Flagged);
        run.IndexChanged = true;
        if (CheckCancelled(run)) return;
    }
    for (std::size_t i = 0; i < ImapFolderList.Count(); ++i) {
        const ImapWalkEnd end = WalkImapMailbox(run, imap, i, walk);
        if (end == ImapWalkEnd::Stopped) return;
        // Leaves only the loop, so the list is still restored and the index saved; a stop returns
        // at once and skips both.
        if (end == ImapWalkEnd::EndAccount) break;
    }
    if (CheckCancelled(run)) return;
    CheckLog(LanguageTexts[kAccountDoneText] + account.Name);
    ImapFolderList = walk.Mailboxes;
    SignOffImap(imap.Client); // a courtesy: its failure changes nothing
    SaveMailHeadListAfterCheck(run);
}

void CheckLogged(ChkMThread& run, bool headersFirst) {
    ImapComponents imap;
    try {
        CheckAccount(run, imap, headersFirst);
    } catch (const std::exception& e) {
        CheckLog(CurrentCheckAccount.Name + ": " + e.what());
        CheckFailed = true;
        throw;
    }
}

} // namespace

void CheckImapAccount(ChkMThread& run) {
    CheckLogged(run, false);
}

void CheckImapAccountHeaders(ChkMThread& run) {
    CheckLogged(run, true);
}

} // namespace zora

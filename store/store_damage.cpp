/*
 * Compares the loaded message index with the size of the body file, words the damage it finds, and
 * offers a repair by rewriting the store. CheckLoadedStore gathers the findings, and an empty
 * report means that nothing was found. CheckMailFile shows that report, makes a backup, asks, and
 * only then calls OptimizeMailDatabase. OptimizeStoreAndReport goes to the rewrite without a check
 * and hands the backup in as a callback. Either way an exception from the rewrite ends as a
 * message to the user.
 */
#include "store/store_damage.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "store/body_store.h"
#include "store/data_backup.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/store_rewrite.h"

#include <algorithm>
#include <vector>

namespace zora {

namespace {

namespace L = index_line;

// A box with thousands of lines helps nobody: the first ones show the kind.
constexpr std::size_t ShownFindings = 12;

std::string Line(std::size_t r, std::size_t k) {
    return DecodeStoreLine(MailHeadList[r + k]);
}

// A record as the user knows it: where it is, its subject and sender.
std::string MailName(std::size_t r) {
    // Records are counted from 0 in the list, lines from 1 in the message.
    return "the mail at line " + std::to_string(r + 1) + " (\"" + Line(r, L::Subject) + "\" from " +
           Line(r, L::From) + ")";
}

// The end of the copy the three lines describe, or -1.
std::int64_t CopyEnd(const FixedPart& lines, std::size_t start, std::size_t blocks, std::size_t last) {
    std::int64_t s = 0, b = 0, l = 0;
    // One unreadable number is enough to make the whole position unusable; the caller takes a
    // negative end as damage.
    if (!TryParseStoreNumber(lines[start], s) || !TryParseStoreNumber(lines[blocks], b) ||
        !TryParseStoreNumber(lines[last], l))
        return -1;
    return StoredCopyEnd(s, b, l);
}

void AddSection(std::string& report, const std::string& heading, const std::vector<std::string>& findings) {
    if (findings.empty()) return;
    report += "\n\n" + heading;
    for (std::size_t i = 0; i < findings.size() && i < ShownFindings; ++i)
        report += "\n- " + findings[i];
    // With 15 findings the first 12 are listed, followed by "and 3 more"; with exactly 12 this
    // line is left out.
    if (findings.size() > ShownFindings)
        report += "\n- and " + std::to_string(findings.size() - ShownFindings) + " more";
}

} // namespace

std::string CheckLoadedStore(bool bodyFileWasMissing) {
    // The index lock is taken before the file lock. Both are held to the end, so the size read
    // here and the records describe the same state.
    LockGuard lock(MailHeadLock);
    LockGuard fileLock(MailFileLock);
    const std::int64_t size = MailFileStream.Size();
    std::vector<std::string> index, body;

    for (const auto& [from, end] : MailHeadList.DamagedRanges())
        index.push_back(end - from == 1 ? "line " + std::to_string(from + 1) + " belongs to no readable mail"
                                        : "lines " + std::to_string(from + 1) + " to " + std::to_string(end) +
                                              " form no readable mail");

    std::int64_t reserved = 0;
    const std::string tombstone = EncodeStoreLine("1");
    FixedPart lines;
    double date = 0;
    for (const std::size_t r : MailHeadList.Records()) {
        MailHeadList.FixedPartAt(r, lines); // a record the walk found has them
        // A full read only for a damaged record, which names what is wrong.
        if (!MailHeadRecordReads(r, lines, date)) {
            // The record is read only for the exception, whose text says what is wrong; its
            // contents are thrown away.
            TMailFile record;
            try {
                ReadMailHeadRecord(record, r);
            } catch (const StoreError& e) {
                index.push_back(MailName(r) + ": " + e.what());
            }
        }
        // An unreadable count and a wrong one are reported alike, for instance "2" where 3 names
        // follow. The names actually found are what counts.
        std::int64_t count = 0;
        if (const std::int64_t names = MailHeadList.AttachmentCountAt(r);
            !TryParseStoreNumber(lines[L::AttachmentCount], count) || count != names)
            index.push_back(MailName(r) + ": the attachment count '" + Line(r, L::AttachmentCount) +
                            "' does not match the " + std::to_string(names) +
                            " attachment names that follow; those were kept");

        // Stands after the index checks, so a tombstone with damaged lines is still reported,
        // while its positions neither raise a finding nor enlarge the reserved range.
        if (lines[L::Deleted] == tombstone) continue; // a tombstone has no text
        const std::int64_t full = CopyEnd(lines, L::StartPos, L::FullBlocks, L::LastBlockLen);
        const std::int64_t view = CopyEnd(lines, L::ViewStartPos, L::ViewFullBlocks, L::ViewLastBlockLen);
        // Such a record is left out of `reserved`, because it gives no usable end.
        if (full < 0 || view < 0) {
            body.push_back(MailName(r) +
                           ": its record holds positions that no text in \"Mail.dat\" can have");
            continue;
        }
        // The further end of the two copies decides. In a file of 1000 bytes, a mail whose copies
        // end at 900 and 1200 is reported, and 1200 is reserved.
        const std::int64_t reach = std::max(full, view);
        reserved = std::max(reserved, reach);
        if (reach > size)
            body.push_back(MailName(r) + ": its text lies beyond the end of the file (up to byte " +
                           std::to_string(reach) + ")");
    }
    // Reserves up to the furthest end a live record claims, even past the end of the file. New
    // text is then stored behind it; otherwise it could land where a damaged record points, and
    // that record would show part of another mail.
    MailFileStream.Reserve(reserved);

    if (index.empty() && body.empty()) return {};
    std::string report = "The mail store of this profile is damaged. The mails that could be read are "
                         "shown. The damaged parts were left as they are, and new mail is stored "
                         "after them, so nothing more is lost.";
    AddSection(report, "In \"MailHead.dat\" (the message index):", index);
    AddSection(report,
               "In \"Mail.dat\" (the mail texts), which " +
                   (bodyFileWasMissing ? std::string("was missing and has been made anew, empty:")
                                       : "has " + std::to_string(size) + " bytes:"),
               body);
    return report;
}

} // namespace zora

namespace zora {

namespace {
constexpr const char* NoRepairWithoutBackup = "\n\nThe store is not repaired without a backup.";
} // namespace

// Returns 1 for a store without findings and -1 in every other case, even after a successful
// repair. The locks of the check are released before the first message is shown.
int CheckMailFile(const StoreCheckUi& ui) {
    const std::string report = CheckLoadedStore(false);
    if (report.empty()) return 1;
    const auto inform = [&ui](const std::string& text) {
        if (ui.Inform) ui.Inform(text);
    };
    inform(report + "\n\nThe Mail-File is damaged! Zora-Mail will create a backup (BackupChk)");
    // The backup comes before the question, so a yes cannot start a rewrite without a finished
    // copy.
    const BackupResult backup = CopyDataFiles(UserFolder + "BackupChk", false);
    if (!backup.Done()) {
        inform(backup.Failure() + NoRepairWithoutBackup);
        return -1;
    }
    // A missing `Ask` counts as a no, so nothing is rewritten without consent.
    if (!ui.Ask || !ui.Ask("The File is damaged! I can try to repair it?")) return -1;
    try {
        const RewriteReport done = OptimizeMailDatabase();
        inform(RepairReportText(done));
    } catch (const std::exception& e) {
        inform(std::string("The store could not be repaired; it stays as it was: ") + e.what());
    }
    return -1;
}

void OptimizeStoreAndReport(const StoreCheckUi& ui) {
    const auto inform = [&ui](const std::string& text) {
        if (ui.Inform) ui.Inform(text);
    };
    // Declared outside the callback, which fills it by reference, so that the reason for a failed
    // backup can still be shown after OptimizeMailDatabase returns.
    BackupResult backup;
    try {
        const RewriteReport done = OptimizeMailDatabase([&backup] {
            backup = CopyDataFiles(UserFolder + "BackupChk", false);
            return backup.Done();
        });
        // When nothing was rewritten, the backup's failure text is given as the reason.
        inform(done.Rewrote ? RepairReportText(done) : backup.Failure() + NoRepairWithoutBackup);
    } catch (const std::exception& e) {
        inform(std::string("The store could not be repaired; it stays as it was: ") + e.what());
    }
}

// Both repair paths use this wording. 120 kept, 3 dropped and 2 emptied give "120 mails kept, 3
// damaged records dropped, 2 without text." below the translated first line; the last part is
// omitted at zero.
std::string RepairReportText(const RewriteReport& report) {
    std::string text = MessageTexts[7];
    text += "\n" + std::to_string(report.Kept) + " mails kept, " + std::to_string(report.Dropped) +
            " damaged records dropped";
    if (report.Emptied > 0) text += ", " + std::to_string(report.Emptied) + " without text";
    return text + ".";
}

} // namespace zora

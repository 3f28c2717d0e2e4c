/*
 * Reads, finds, inserts and saves mail records kept as scrambled lines in the global MailHeadList.
 * A record is addressed by the position of its first line; its fields lie at fixed offsets from
 * there and its attachment names follow. Searches go through FindRecord, whose result feeds the
 * readers or a change of one line. LoadMailHeadList has to succeed before a record can be inserted
 * or the index saved, since MailHeadLoaded gates both and ClearMailHeadList resets it. A save
 * takes MailFileLock inside MailHeadLock, so code that needs both must take them in that order.
 */
#include "store/message_index.h"

#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/keyed_scrambler.h"
#include "core/locks.h"
#include "store/index_lines.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

#include <filesystem>
#include <limits>

namespace zora {

namespace {

namespace L = index_line;

// Decodes the line k places below the record's first line. It checks no bounds, so callers first
// make sure that the record's fixed lines exist.
std::string Line(std::size_t first, std::size_t k) {
    return DecodeStoreLine(MailHeadList[first + k]);
}
// Text other than exactly "1" counts as false, an empty line included.
bool Flag(std::size_t first, std::size_t k) {
    return Line(first, k) == "1";
}
// The text in `what` names the field for the error when the line does not parse.
std::int64_t Number(std::size_t first, std::size_t k, const char* what) {
    return ParseIndexNumber(Line(first, k), what);
}
std::int32_t Number32(std::size_t first, std::size_t k, const char* what) {
    return ParseIndexNumber32(Line(first, k), what);
}

// The position is compared first because the subtraction is unsigned: with `first` beyond the end
// it would wrap to a huge number and pass. With 30 lines and `first` at 10, 20 lines remain, fewer
// than 24, so it throws.
void RequireFixedLines(std::size_t first) {
    if (first >= MailHeadList.Count() || MailHeadList.Count() - first < L::FixedLines)
        throw StoreError("The index record at line " + std::to_string(first) + " is cut short");
}

// The first record from the top with these five members, or npos.
std::size_t FindRecord(const std::string& id, double date, const std::string& from,
                       const std::string& subject, const std::string& toAddress) {
    // Stored dates were rounded when encoded, so the wanted date needs the same rounding before an
    // exact comparison of doubles can succeed.
    const double want = RoundToIndexDate(date);
    // The id is scrambled once and compared in that form, so only the lines of records sharing the
    // id are decoded. The date is parsed last, after the texts have matched.
    for (const std::size_t r : MailHeadList.RecordsWithId(EncodeKeyed(LoginPassword, id))) {
        if (Line(r, L::From) == from && Line(r, L::Subject) == subject &&
            Line(r, L::ToAddress) == toAddress && ParseIndexDate(Line(r, L::Date)) == want)
            return r;
    }
    return MailIndexList::npos;
}

// A key other than the one the index was scrambled with turns its number
// lines into noise; the first record tells.
void CheckStoreKey(const MailIndexList& list) {
    // A list shorter than one record, such as an empty index, passes because it has nothing to
    // test the key on.
    if (list.Count() < L::FixedLines || list.FixedPartReads(0)) return;
    throw StoreKeyError("The mail store of this profile cannot be read with this password: \"MailHead.dat\" "
                        "was scrambled with another password, or with none, or it is damaged. The store "
                        "was not opened and nothing in it was changed.");
}

} // namespace

void ReadMailHeadBrief(TMailFile& record, std::size_t first) {
    RequireFixedLines(first);
    record.Subject = Line(first, L::Subject);
    record.ToAddress = Line(first, L::ToAddress);
    record.Date = ParseIndexDate(Line(first, L::Date));
    record.From = Line(first, L::From);
    record.Account = Line(first, L::Account);
    record.Folder = Line(first, L::Folder);
    record.Id = Line(first, L::Id);
    // As many names as the walk found: a damaged count line is bounded by them.
    record.AttachmentCount = MailHeadList.AttachmentCountAt(first);
}

// Relies on record.AttachmentCount as ReadMailHeadBrief set it for the same position. A throw
// midway leaves the fields assigned so far changed.
void ReadMailHeadRest(TMailFile& record, std::size_t first) {
    RequireFixedLines(first);
    record.Attachments.clear();
    const std::int64_t count = record.AttachmentCount;
    // The negative case is tested before the cast, which would turn it into a huge number. The
    // subtraction cannot wrap after RequireFixedLines: with 50 lines and `first` at 24, at most 2
    // names fit.
    if (count < 0 || static_cast<std::uint64_t>(count) > MailHeadList.Count() - first - L::FixedLines)
        throw StoreError("The index record at line " + std::to_string(first) + " lists " +
                         std::to_string(count) + " attachments that the index does not hold");
    for (std::int64_t i = 0; i < count; ++i)
        record.Attachments.push_back(Line(first, L::FixedLines + static_cast<std::size_t>(i)));
    const std::int64_t spare = Number(first, L::Spare, "the spare number");
    // Checked before the narrowing to eight bits, where 256 would silently become 0.
    if (spare < 0 || spare > 255)
        throw StoreError("The spare number of the record at line " + std::to_string(first) +
                         " is out of range");
    record.Spare = static_cast<std::uint8_t>(spare);
    record.EndPos = Number(first, L::EndPos, "the end position");
    record.StartPos = Number(first, L::StartPos, "the start position");
    record.LastBlockLen = Number32(first, L::LastBlockLen, "the last block length");
    record.FullBlocks = Number(first, L::FullBlocks, "the block count");
    record.OrigFolder = Line(first, L::OrigFolder);
    record.Deleted = Flag(first, L::Deleted);
    record.IsHtml = Flag(first, L::IsHtml);
    record.Answered = Flag(first, L::Answered);
    record.Cc = Line(first, L::Cc);
    record.Priority = Number32(first, L::Priority, "the priority");
    record.ViewStartPos = Number(first, L::ViewStartPos, "the display copy's start position");
    record.ViewFullBlocks = Number(first, L::ViewFullBlocks, "the display copy's block count");
    record.ViewLastBlockLen = Number32(first, L::ViewLastBlockLen, "the display copy's last block length");
    record.SyncState = Number32(first, L::SyncState, "the sync state");
    record.ServerUid = Line(first, L::ServerUid);
}

// The brief part must come first, as the rest takes its attachment count from it.
void ReadMailHeadRecord(TMailFile& record, std::size_t first) {
    ReadMailHeadBrief(record, first);
    ReadMailHeadRest(record, first);
}

// Answers by result instead of by exception, so one damaged record can be passed over. Its checks
// must stay in step with ReadMailHeadRest, or a record accepted here could still throw there.
bool MailHeadRecordReads(std::size_t first) {
    if (first >= MailHeadList.Count() || MailHeadList.Count() - first < L::FixedLines) return false;
    // The ranges ReadMailHeadRest asks of the number lines.
    constexpr std::int64_t Int32Min = std::numeric_limits<std::int32_t>::min(),
                           Int32Max = std::numeric_limits<std::int32_t>::max(),
                           Int64Min = std::numeric_limits<std::int64_t>::min(),
                           Int64Max = std::numeric_limits<std::int64_t>::max();
    struct Range {
        std::size_t line;
        std::int64_t low, high;
    };
    // The 64-bit fields accept every value that parses; the narrower ones get the limits of the
    // member they are stored in. A new number line read by ReadMailHeadRest needs an entry here
    // too.
    static constexpr Range Numbers[] = {{L::Spare, 0, 255},
                                        {L::EndPos, Int64Min, Int64Max},
                                        {L::StartPos, Int64Min, Int64Max},
                                        {L::LastBlockLen, Int32Min, Int32Max},
                                        {L::FullBlocks, Int64Min, Int64Max},
                                        {L::Priority, Int32Min, Int32Max},
                                        {L::ViewStartPos, Int64Min, Int64Max},
                                        {L::ViewFullBlocks, Int64Min, Int64Max},
                                        {L::ViewLastBlockLen, Int32Min, Int32Max},
                                        {L::SyncState, Int32Min, Int32Max}};
    std::int64_t value = 0;
    for (const Range& n : Numbers)
        if (!TryParseStoreNumber(MailHeadList[first + n.line], value) || value < n.low || value > n.high)
            return false;
    const std::int64_t count = MailHeadList.AttachmentCountAt(first);
    if (count < 0 || static_cast<std::uint64_t>(count) > MailHeadList.Count() - first - L::FixedLines)
        return false;
    // Kept per thread so that checking many records in a row can reuse one buffer.
    thread_local std::string date;
    DecodeStoreLineInto(MailHeadList[first + L::Date], date);
    try {
        ParseIndexDate(date);
    } catch (const StoreError&) {
        return false;
    }
    return true;
}

// The record is in the list before the save starts, so a failed save throws but leaves it there
// for a later save to write.
void AddMailRecord(TMailFile& record, bool save) {
    LockGuard lock(MailHeadLock);
    if (!MailHeadLoaded) throw StoreError("The message index is not open; the mail was not added");
    InsertMailRecord(EncodeMailRecord(record));
    if (save) SafeSaveMailHead();
}

// The order of this list is the file format: each entry's place must equal its index_line offset,
// with Subject at 0 and ServerUid at 23. The count line comes from Attachments.size(), not from
// record.AttachmentCount, which may be stale.
std::vector<std::string> EncodeMailRecord(TMailFile& record) {
    record.Date = RoundToIndexDate(record.Date);
    auto flag = [](bool b) { return std::string(b ? "1" : "0"); };
    std::vector<std::string> plain{record.Subject,
                                   record.ToAddress,
                                   FormatDayCount(record.Date),
                                   record.From,
                                   record.Account,
                                   record.Folder,
                                   record.Id,
                                   FormatIndexNumber(record.Spare),
                                   FormatIndexNumber(record.EndPos),
                                   FormatIndexNumber(record.StartPos),
                                   FormatIndexNumber(record.LastBlockLen),
                                   FormatIndexNumber(record.FullBlocks),
                                   record.OrigFolder,
                                   flag(record.Deleted),
                                   flag(record.IsHtml),
                                   flag(record.Answered),
                                   record.Cc,
                                   FormatIndexNumber(record.Priority),
                                   FormatIndexNumber(record.ViewStartPos),
                                   FormatIndexNumber(static_cast<std::int64_t>(record.Attachments.size())),
                                   FormatIndexNumber(record.ViewFullBlocks),
                                   FormatIndexNumber(record.ViewLastBlockLen),
                                   FormatIndexNumber(record.SyncState),
                                   record.ServerUid};
    // Names a, b are written as b, a, and ReadMailHeadRest returns them in that written order.
    plain.insert(plain.end(), record.Attachments.rbegin(), record.Attachments.rend());
    std::vector<std::string> encoded;
    encoded.reserve(plain.size());
    for (const auto& line : plain)
        encoded.push_back(EncodeStoreLine(line));
    return encoded;
}

// Checks the loaded state itself, as the index may have been closed between encoding and
// insertion. Positions found earlier are stale afterwards: a record with 2 names moves the others
// down by 26 lines.
void InsertMailRecord(std::vector<std::string> encoded) {
    LockGuard lock(MailHeadLock);
    if (!MailHeadLoaded) throw StoreError("The message index is not open; the mail was not added");
    MailHeadList.InsertRecordAtTop(std::move(encoded));
}

// Takes no lock, so the caller must hold MailHeadLock for the returned position to mean anything.
long FindMailRecord(TMailFile& record, const std::string& id, const std::string& from,
                    const std::string& subject, const std::string& toAddress, double date) {
    record.Attachments.clear();
    const std::size_t r = FindRecord(id, date, from, subject, toAddress);
    if (r == MailIndexList::npos) return -1;
    ReadMailHeadBrief(record, r);
    return static_cast<long>(r + L::FixedLines + static_cast<std::size_t>(record.AttachmentCount));
}

bool LookupMailRecord(const std::string& id, const std::string& dateText, const std::string& from,
                      const std::string& subject, const std::string& toAddress, TMailFile& record) {
    // Parsed before the lock is taken, so a malformed date throws without waiting for it.
    const double date = ParseIndexDate(dateText);
    LockGuard lock(MailHeadLock);
    const std::size_t r = FindRecord(id, date, from, subject, toAddress);
    if (r == MailIndexList::npos) return false;
    ReadMailHeadRecord(record, r);
    return true;
}

// A mail without an id is ignored, as is one that matches no record. The change stays in memory
// until the index is next saved.
void MarkAnswered(const TMailFile& record) {
    if (record.Id.empty()) return;
    LockGuard lock(MailHeadLock);
    const std::size_t r = FindRecord(record.Id, record.Date, record.From, record.Subject, record.ToAddress);
    if (r != MailIndexList::npos) MailHeadList.SetLine(r + L::Answered, EncodeStoreLine("1"));
}

void SaveMailHeadList() {
    LockGuard lock(MailHeadLock);
    // Tombstones are the records whose deleted line is set. Their other lines stay, so FindRecord
    // still matches them.
    for (const std::size_t r : MailHeadList.Records())
        if (Flag(r, L::Deleted)) MailHeadList.SetLine(r + L::ServerUid, EncodeStoreLine(""));
    SafeSaveMailHead();
}

void SafeSaveMailHead() {
    LockGuard lock(MailHeadLock);
    // Without this check, the empty list left by a failed load or a logout would replace a good
    // index file.
    if (!MailHeadLoaded)
        throw StoreError(
            "The message index was not loaded, so it is not saved: \"MailHead.dat\" stays as it is");
    // The destructor sets the flag back even when the flush or the write throws, so true means
    // that no save is running, not that the last one succeeded.
    struct SavedFlag {
        SavedFlag() { MailHeadSaved = false; }
        ~SavedFlag() { MailHeadSaved = true; }
    } saving;
    {
        // Held only for the flush, so other threads can use the mail file while the index is
        // written.
        LockGuard fileLock(MailFileLock);
        if (MailFileStream.IsOpen()) MailFileStream.Sync();
    }
    SafeSave(UserFolder + "MailHead.dat", [](const PieceSink& put) { MailHeadList.WriteText(put); });
}

void LoadMailHeadList() {
    LockGuard lock(MailHeadLock);
    // Clearing first means that a failed read or key check leaves an empty list marked as not
    // loaded, which SafeSaveMailHead refuses to write.
    ClearMailHeadList();
    const std::string path = UserFolder + "MailHead.dat";
    if (std::filesystem::exists(path)) {
        // Filled and checked in a local list, so MailHeadList never holds lines scrambled with
        // another key.
        MailIndexList loaded;
        loaded.SetText(ReadFileToString(path));
        CheckStoreKey(loaded);
        MailHeadList = std::move(loaded);
    }
    // Also reached when the file is missing, so a new profile starts with an empty index that can
    // be saved.
    MailHeadLoaded = true;
}

void ClearMailHeadList() {
    LockGuard lock(MailHeadLock);
    MailHeadList.Clear();
    MailHeadLoaded = false;
}

} // namespace zora

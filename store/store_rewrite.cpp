/*
 * Rebuilds the index and the body file record by record into new files, then swaps both in behind
 * a mark file. The public operations differ only in the decision they pass to Rewrite for each
 * record and in whether the text is scrambled, unscrambled or copied as it is. Rewrite holds
 * MailHeadLock and MailFileLock throughout, and reloads the index and reopens the body file after
 * the swap. FinishStoreRewrite settles an interrupted run: with the mark it completes the renames,
 * without it the new files are deleted.
 */
#include "store/store_rewrite.h"

#include "core/core_globals.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace zora {

namespace {

namespace L = index_line;
namespace fs = std::filesystem;

constexpr const char* NewBody = "Mail.new";
constexpr const char* NewIndex = "MailHead.new";
// Only the existence of this file counts; its content is not read back here.
constexpr const char* SwapMark = "Rewrite.ok";

std::string InProfile(const char* name) {
    return UserFolder + name;
}

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return; // the renames are durable on the next sync all the same
    ::fsync(fd);
    ::close(fd);
}

// Uses the overload without exceptions so that a failure surfaces as FileError with the file's
// name.
void RenameOver(const std::string& from, const std::string& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) throw FileError(FileErrorText("Cannot rename", from, ec.value()));
}

// The renames of a swap whose mark is written; each one done is not done again.
void CompleteSwap() {
    // Between the two renames the new index stands beside the old body file, and the mark is what
    // tells a restart to go on.
    if (fs::exists(InProfile(NewIndex))) RenameOver(InProfile(NewIndex), InProfile("MailHead.dat"));
    if (fs::exists(InProfile(NewBody))) RenameOver(InProfile(NewBody), InProfile("Mail.dat"));
    // Makes the renames durable before the mark is removed, so the mark cannot disappear ahead of
    // them.
    SyncFolder(UserFolder);
    fs::remove(InProfile(SwapMark));
    SyncFolder(UserFolder);
}

// Only for use without the mark: once it is written, these files are the store. Files that do not
// exist are no error.
void RemoveNewFiles() {
    std::error_code ec;
    fs::remove(InProfile(NewBody), ec);
    fs::remove(InProfile(NewIndex), ec);
}

// Drop leaves the record out, NoText keeps its lines with all positions zero, Both keeps the full
// and the display copy, and ViewOnly makes the display copy the only text and removes the
// attachment names.
enum class Keep { Drop, NoText, Both, ViewOnly };
enum class Transform { None, Scramble, Unscramble };

// What a decision may depend on. SeparateView is true when the display copy starts elsewhere than
// the full copy.
struct RecordFacts {
    bool Tombstone = false;
    bool HasUid = false;
    bool SeparateView = false;
    std::string Folder; // decoded
};

using Decide = std::function<Keep(const RecordFacts&)>;

// One copy in a body file: its leader's position and its text's length.
struct CopyPlace {
    std::int64_t Start = 0, Blocks = 0, Last = 0;
    std::int64_t End() const { return StoredCopyEnd(Start, Blocks, Last); }
};

// Writes "Mail.new" in large pieces: a rewrite copies every mail.
class NewBodyWriter {
public:
    explicit NewBodyWriter(const std::string& path) { file_.Open(path); }
    std::int64_t Position() const { return written_ + static_cast<std::int64_t>(buffer_.size()); }
    void Put(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= (1u << 20)) Flush();
    }
    // The sync has to come before the swap mark is written, since the mark declares the new body
    // file complete.
    void Finish() {
        Flush();
        file_.Sync();
        file_.Close();
    }

private:
    void Flush() {
        file_.WriteAt(written_, buffer_);
        written_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }
    BodyFile file_;
    std::string buffer_;
    std::int64_t written_ = 0;
};

// Copies one copy from the open body file; returns its place in the new file.
CopyPlace CopyOne(const CopyPlace& old, NewBodyWriter& out, Transform transform, const BlockKey& key) {
    static const std::string leader(BodyBlockSize, '\0'), trailer(BodyBlockSize, '\x01');
    // Only the start changes; the transforms work in place and keep the length.
    CopyPlace now{out.Position(), old.Blocks, old.Last};
    out.Put(leader);
    std::int64_t left = old.Blocks * static_cast<std::int64_t>(BodyBlockSize) + old.Last;
    std::int64_t pos = old.Start + static_cast<std::int64_t>(BodyBlockSize);
    std::string chunk;
    while (left > 0) {
        // Whole blocks are read at a time, so the block limits within a chunk are those of the
        // stored text. 600 blocks and 10 bytes are read as 256 blocks, 256 blocks, then 88 blocks
        // and 10 bytes.
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, BodyBlockSize * 256));
        chunk.resize(n);
        MailFileStream.ReadAt(pos, chunk.data(), n);
        if (transform != Transform::None)
            for (std::size_t b = 0; b < n; b += BodyBlockSize) {
                const std::span<char> block(chunk.data() + b, std::min(BodyBlockSize, n - b));
                if (transform == Transform::Scramble)
                    ScrambleBlock(block, key);
                else
                    UnscrambleBlock(block, key);
            }
        out.Put(chunk);
        pos += static_cast<std::int64_t>(n);
        left -= static_cast<std::int64_t>(n);
    }
    out.Put(trailer);
    return now;
}

bool ReadPlace(const FixedPart& lines, std::size_t start, std::size_t blocks, std::size_t last,
               CopyPlace& place) {
    return TryParseStoreNumber(lines[start], place.Start) &&
           TryParseStoreNumber(lines[blocks], place.Blocks) && TryParseStoreNumber(lines[last], place.Last);
}

void SetNumber(std::vector<std::string>& lines, std::size_t k, std::int64_t value) {
    lines[k] = EncodeStoreLine(FormatIndexNumber(value));
}

// The end is passed separately because it belongs to the full copy, which a separate display copy
// follows.
void SetPlaces(std::vector<std::string>& lines, const CopyPlace& full, const CopyPlace& view,
               std::int64_t end) {
    SetNumber(lines, L::EndPos, end);
    SetNumber(lines, L::StartPos, full.Start);
    SetNumber(lines, L::FullBlocks, full.Blocks);
    SetNumber(lines, L::LastBlockLen, full.Last);
    SetNumber(lines, L::ViewStartPos, view.Start);
    SetNumber(lines, L::ViewFullBlocks, view.Blocks);
    SetNumber(lines, L::ViewLastBlockLen, view.Last);
}

// Adds the damaged ranges to the records that do not read: 2 ranges and 3 such records give 5. The
// caller holds MailHeadLock.
std::size_t UnreadableParts() {
    std::size_t n = MailHeadList.DamagedRanges().size();
    FixedPart lines;
    double date = 0;
    for (const std::size_t r : MailHeadList.Records()) {
        MailHeadList.FixedPartAt(r, lines);
        if (!MailHeadRecordReads(r, lines, date)) ++n;
    }
    return n;
}

// Builds everything beside the old store before touching it. Until the swap, the open body file
// and the index in memory are only read, so a failure leaves both as they were.
RewriteReport Rewrite(const Decide& decide, Transform transform, const std::function<bool()>& backup) {
    LockGuard lock(MailHeadLock);
    if (!MailHeadLoaded) throw StoreError("The message index is not open; the store was not rewritten");
    LockGuard fileLock(MailFileLock);
    RewriteReport report;
    report.Dropped = UnreadableParts();
    // The backup is asked for only when something would be dropped, and it runs with both locks
    // held. If it returns false, the report carries the count with Rewrote unset and nothing is
    // written.
    if (report.Dropped > 0 && backup && !backup()) return report;

    const std::int64_t size = MailFileStream.Size();
    const BlockKey key = MakeBlockKey(LoginPassword);
    // Encoded once, so the records' lines can be compared with it as they are stored.
    const std::string tombstone = EncodeStoreLine("1");
    std::string index;
    try {
        NewBodyWriter out(InProfile(NewBody));
        FixedPart fixed;
        double date = 0;
        std::vector<std::string> lines(L::FixedLines);
        for (const std::size_t r : MailHeadList.Records()) {
            MailHeadList.FixedPartAt(r, fixed);
            if (!MailHeadRecordReads(r, fixed, date)) continue; // counted above
            RecordFacts facts;
            facts.Tombstone = fixed[L::Deleted] == tombstone;
            facts.HasUid = !DecodeStoreLine(fixed[L::ServerUid]).empty();
            facts.Folder = DecodeStoreLine(fixed[L::Folder]);
            CopyPlace full, view;
            ReadPlace(fixed, L::StartPos, L::FullBlocks, L::LastBlockLen, full);
            ReadPlace(fixed, L::ViewStartPos, L::ViewFullBlocks, L::ViewLastBlockLen, view);
            facts.SeparateView = view.Start != full.Start;
            Keep keep = decide(facts);
            if (keep == Keep::Drop) continue;
            const auto fits = [size](const CopyPlace& c) { return c.End() >= 0 && c.End() <= size; };
            // Without a separate display copy there is nothing to reduce, and staying with
            // ViewOnly would lose the attachment names.
            if (keep == Keep::ViewOnly && !facts.SeparateView) keep = Keep::Both;
            // A copy beyond the end of the body file costs the record its text but not its lines:
            // with a size of 1000, a copy ending at 1200 makes it NoText.
            if ((keep == Keep::Both && !(fits(full) && (!facts.SeparateView || fits(view)))) ||
                (keep == Keep::ViewOnly && !fits(view)))
                keep = Keep::NoText;

            for (std::size_t k = 0; k < L::FixedLines; ++k)
                lines[k] = std::string(fixed[k]);
            std::int64_t names = MailHeadList.AttachmentCountAt(r);
            if (keep == Keep::NoText) {
                SetPlaces(lines, {}, {}, 0);
                // Counts tombstones kept without text as well as records whose text did not fit.
                ++report.Emptied;
            } else if (keep == Keep::ViewOnly) {
                const CopyPlace now = CopyOne(view, out, transform, key);
                SetPlaces(lines, now, now, out.Position());
                // The name lines are left out below, so the count must become 0 with them.
                names = 0;
            } else {
                const CopyPlace nowFull = CopyOne(full, out, transform, key);
                const std::int64_t end = out.Position();
                const CopyPlace nowView = facts.SeparateView ? CopyOne(view, out, transform, key) : nowFull;
                SetPlaces(lines, nowFull, nowView, end);
            }
            // The count must equal the number of name lines that follow, because it tells where
            // the next record starts.
            SetNumber(lines, L::AttachmentCount, names);
            for (const auto& line : lines)
                index.append(line).append("\r\n");
            for (std::int64_t a = 0; a < names; ++a)
                index.append(MailHeadList[r + L::FixedLines + static_cast<std::size_t>(a)]).append("\r\n");
            ++report.Kept;
        }
        // The order matters: body file, index, then the mark, so that the mark never exists
        // without both complete files.
        out.Finish();
        SafeSave(InProfile(NewIndex), index);
        SafeSave(InProfile(SwapMark), "swap\r\n");
    } catch (...) {
        RemoveNewFiles();
        throw;
    }

    // Resets the flag on every way out, including an exception from the swap.
    struct SavedFlag {
        SavedFlag() { MailHeadSaved = false; }
        ~SavedFlag() { MailHeadSaved = true; }
    } saving;
    // Closed before the rename, as an open stream would stay on the replaced file.
    MailFileStream.Close();
    try {
        CompleteSwap();
    } catch (...) {
        // The next start completes the swap; until then nothing may save
        // an index that fits neither body file.
        MailHeadLoaded = false;
        throw;
    }
    // Memory takes the very text that was saved, so its positions fit the body file opened next.
    MailHeadList.SetText(std::move(index));
    OpenMailFileStream();
    report.Rewrote = true;
    return report;
}

} // namespace

void FinishStoreRewrite() {
    if (fs::exists(InProfile(SwapMark)))
        CompleteSwap();
    else
        RemoveNewFiles();
}

bool IndexHasUnreadableRecords() {
    LockGuard lock(MailHeadLock);
    return UnreadableParts() > 0;
}

// Deleted records with a server UID stay as lines without text; those without one are dropped.
RewriteReport OptimizeMailDatabase(const std::function<bool()>& backup) {
    return Rewrite(
        [](const RecordFacts& r) {
            if (!r.Tombstone) return Keep::Both;
            return r.HasUid ? Keep::NoText : Keep::Drop;
        },
        Transform::None, backup);
}

// Only records of the given folder with a separate display copy are reduced to it; tombstones are
// all kept, without text.
RewriteReport CompactMailStore(const std::string& folder, const std::function<bool()>& backup) {
    return Rewrite(
        [&folder](const RecordFacts& r) {
            if (r.Tombstone) return Keep::NoText;
            return r.Folder == folder && r.SeparateView ? Keep::ViewOnly : Keep::Both;
        },
        Transform::None, backup);
}

// Changes the body text only; the index lines stay encoded. With an empty password the text is
// copied unchanged.
void DecryptMailStore() {
    Rewrite([](const RecordFacts& r) { return r.Tombstone ? Keep::NoText : Keep::Both; },
            LoginPassword.empty() ? Transform::None : Transform::Unscramble, {});
}

// The counterpart of DecryptMailStore: it expects plain text in the body file, as each run
// scrambles whatever is stored there.
void EncryptMailStore() {
    Rewrite([](const RecordFacts& r) { return r.Tombstone ? Keep::NoText : Keep::Both; },
            LoginPassword.empty() ? Transform::None : Transform::Scramble, {});
}

} // namespace zora

/*
 * Moves the index and the body file from one key to another in a single pass, then swaps all
 * changed files in behind a commit mark. RekeyStoreFiles writes the new files beside the old ones,
 * saves the mark and hands over to FinishStoreRekeying, which also resumes an interrupted change.
 * Until the mark exists, the old files are the store. Copies move in the new body file, so
 * WriteRekeyedStore patches their positions into the decoded index lines before encoding them.
 * Folder arguments must end in a separator, because file names are simply appended.
 */
#include "store/store_rekeying.h"

#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/keyed_scrambler.h"
#include "core/string_list.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/store_errors.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <span>
#include <unistd.h>

namespace zora {

namespace {

namespace L = index_line;

constexpr const char* kMarkHeader = "zora-rekey 1";
// Counted from zero, so a setup file needs at least 26 lines to have it.
constexpr std::size_t kUserPasswordLine = 25;
constexpr std::size_t kWriteChunk = std::size_t{1} << 20;

// NUL, CR and LF become one space each before encoding, so no field brings a line break of its own
// into the index.
std::string EncodeLine(std::string_view key, std::string text) {
    for (char& c : text)
        if (c == '\0' || c == '\r' || c == '\n') c = ' ';
    return EncodeKeyed(key, text);
}

// Reads the old body file by position. A missing file keeps size 0, the size CopyRekeyed checks
// each copy against. The object owns its descriptor and cannot be copied, as two owners would
// close it twice.
class OldBodyFile {
public:
    explicit OldBodyFile(const std::string& path) : path_(path) {
        if (!std::filesystem::exists(path)) return;
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0) throw FileError(FileErrorText("Cannot open file", path, errno));
        size_ = ::lseek(fd_, 0, SEEK_END);
    }
    ~OldBodyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OldBodyFile(const OldBodyFile&) = delete;
    OldBodyFile& operator=(const OldBodyFile&) = delete;

    std::int64_t Size() const { return size_; }
    // Fills all n bytes or throws. pread may return less than asked, so the loop advances by what
    // came and retries after a signal; a return of 0 means the file ended early and sets no errno,
    // hence EIO.
    void Read(std::int64_t pos, char* out, std::size_t n) const {
        while (n > 0) {
            const ssize_t got = ::pread(fd_, out, n, pos);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) throw FileError(FileErrorText("Cannot read", path_, got < 0 ? errno : EIO));
            out += got;
            pos += got;
            n -= static_cast<std::size_t>(got);
        }
    }

private:
    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
};

// The new body file as it is written: its length so far, and a buffer that
// goes to the safe save's sink in large pieces.
class NewBodyWriter {
public:
    explicit NewBodyWriter(const PieceSink& sink) : sink_(sink) {}
    // Includes the bytes still buffered, so a position can be recorded before the flush: 1048576
    // written and 10 buffered give 1048586.
    std::int64_t Position() const { return written_ + static_cast<std::int64_t>(buffer_.size()); }
    void Put(std::string_view bytes) {
        buffer_.append(bytes);
        if (buffer_.size() >= kWriteChunk) Flush();
    }
    // The destructor writes nothing, so this must be called once more after the last Put.
    void Flush() {
        if (buffer_.empty()) return;
        sink_(buffer_);
        written_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.clear();
    }

private:
    // Held by reference, so the writer must not outlive the sink it was given.
    const PieceSink& sink_;
    std::string buffer_;
    std::int64_t written_ = 0;
};

// Start is the position of the leader block; the text follows it as FullBlocks whole blocks and
// LastLen further bytes.
struct CopyPlace {
    std::int64_t Start = 0, FullBlocks = 0, LastLen = 0;
};

std::int64_t Number(const std::vector<std::string>& lines, std::size_t at, std::size_t record) {
    std::int64_t value = 0;
    if (!TryParseIndexNumber(lines[at], value))
        throw StoreError("The message index is damaged at line " + std::to_string(at + 1) +
                         " (record at line " + std::to_string(record + 1) +
                         "): repair the store before changing the password");
    return value;
}

// Copies one stored copy into the new file under the new key; returns its new start.
std::int64_t CopyRekeyed(const OldBodyFile& old, NewBodyWriter& out, const CopyPlace& copy,
                         std::size_t record, const BlockKey& oldKey, const BlockKey& newKey) {
    // The bounds are checked before anything of this copy is written, and a negative end is
    // refused like one beyond the file.
    const std::int64_t end = StoredCopyEnd(copy.Start, copy.FullBlocks, copy.LastLen);
    if (end < 0 || end > old.Size())
        throw StoreError("The mail of the record at line " + std::to_string(record + 1) +
                         " lies outside \"Mail.dat\": repair the store before changing the password");
    const std::int64_t start = out.Position();
    out.Put(std::string(BodyBlockSize, '\0'));
    std::array<char, BodyBlockSize> block{};
    std::int64_t at = copy.Start + static_cast<std::int64_t>(BodyBlockSize);
    // Runs once more than FullBlocks for the short last block: FullBlocks 2 and LastLen 100 copy
    // two whole blocks and 100 bytes, while LastLen 0 stops after two. The text must be cut
    // exactly as it was when scrambled, because the key is applied block by block.
    for (std::int64_t b = 0; b <= copy.FullBlocks; ++b) {
        const std::size_t n = b < copy.FullBlocks ? BodyBlockSize : static_cast<std::size_t>(copy.LastLen);
        if (n == 0) break;
        old.Read(at, block.data(), n);
        const std::span<char> bytes(block.data(), n);
        UnscrambleBlock(bytes, oldKey);
        ScrambleBlock(bytes, newKey);
        out.Put(std::string_view(block.data(), n));
        at += static_cast<std::int64_t>(n);
    }
    out.Put(std::string(BodyBlockSize, '\x01'));
    return start;
}

// A setup file that is too short yields an empty line, which then has to equal the mark's verifier
// like any other.
std::string PasswordLineOf(const std::string& setupPath) {
    StringList setup;
    setup.LoadFromFile(setupPath);
    return setup.Count() > kUserPasswordLine ? setup[kUserPasswordLine] : std::string();
}

// Deletes pending files and half-written ones, but does not match "Rekey.mark" itself. Removal
// errors are ignored, so cleaning up never hides the error that led here.
void RemoveLeftovers(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(kRekeySuffix) ||
            name.find(std::string(kRekeySuffix) + ".new-") != std::string::npos ||
            name.starts_with(std::string(kRekeyMarkName) + ".new-"))
            std::filesystem::remove(entry.path(), ec);
    }
}

void Rename(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        throw FileError(FileErrorText("Cannot rename file", from, errno));
}

} // namespace

// Holds the whole index decoded in memory, because every record's positions are known only once
// its text has been copied. The body file is therefore written first and the index last.
void WriteRekeyedStore(const std::string& folder, std::string_view oldKey, std::string_view newKey,
                       const std::string& indexTarget, const std::string& bodyTarget) {
    std::vector<std::string> lines;
    if (const std::string indexPath = folder + "MailHead.dat"; std::filesystem::exists(indexPath)) {
        MailIndexList index;
        index.SetText(ReadFileToString(indexPath));
        lines.reserve(index.Count());
        for (std::size_t i = 0; i < index.Count(); ++i)
            lines.push_back(DecodeKeyed(oldKey, index[i]));
    }

    const OldBodyFile old(folder + "Mail.dat");
    const BlockKey oldBlockKey = MakeBlockKey(oldKey), newBlockKey = MakeBlockKey(newKey);
    SafeSave(bodyTarget, [&](const PieceSink& sink) {
        NewBodyWriter out(sink);
        for (std::size_t r = 0; r < lines.size();) {
            if (lines.size() - r < L::FixedLines)
                throw StoreError("The message index ends in a record cut short at line " +
                                 std::to_string(r + 1) + ": repair the store before changing the password");
            const std::int64_t names = Number(lines, r + L::AttachmentCount, r);
            // The test for a negative count comes first, as the cast would turn it into a huge
            // number. The upper limit keeps the step to the next record within the index.
            if (names < 0 || static_cast<std::uint64_t>(names) > lines.size() - r - L::FixedLines)
                throw StoreError("The message index is damaged at line " +
                                 std::to_string(r + L::AttachmentCount + 1) +
                                 ": repair the store before changing the password");
            const CopyPlace full{Number(lines, r + L::StartPos, r), Number(lines, r + L::FullBlocks, r),
                                 Number(lines, r + L::LastBlockLen, r)};
            const CopyPlace view{Number(lines, r + L::ViewStartPos, r),
                                 Number(lines, r + L::ViewFullBlocks, r),
                                 Number(lines, r + L::ViewLastBlockLen, r)};
            const bool tombstone = lines[r + L::Deleted] == "1";
            // Four zeros mark a record without text; its zero position must not be taken for a
            // copy at the start of the file.
            const bool noText = full.Start == 0 && full.FullBlocks == 0 && full.LastLen == 0 &&
                                Number(lines, r + L::EndPos, r) == 0;
            // These stay all zero for tombstones and records without text, and are written into
            // their lines below.
            CopyPlace newFull, newView;
            std::int64_t endPos = 0;
            if (!tombstone && !noText) {
                newFull = full;
                newFull.Start = CopyRekeyed(old, out, full, r, oldBlockKey, newBlockKey);
                // Taken before the display copy is written, so it is the end of the full copy
                // alone.
                endPos = out.Position();
                newView = view;
                // Equal starts mean that one stored copy serves both; it is copied once and the
                // new record shares it again.
                newView.Start = view.Start == full.Start
                                    ? newFull.Start
                                    : CopyRekeyed(old, out, view, r, oldBlockKey, newBlockKey);
            }
            lines[r + L::EndPos] = FormatIndexNumber(endPos);
            lines[r + L::StartPos] = FormatIndexNumber(newFull.Start);
            lines[r + L::FullBlocks] = FormatIndexNumber(newFull.FullBlocks);
            lines[r + L::LastBlockLen] = FormatIndexNumber(newFull.LastLen);
            lines[r + L::ViewStartPos] = FormatIndexNumber(newView.Start);
            lines[r + L::ViewFullBlocks] = FormatIndexNumber(newView.FullBlocks);
            lines[r + L::ViewLastBlockLen] = FormatIndexNumber(newView.LastLen);
            r += L::FixedLines + static_cast<std::size_t>(names);
        }
        out.Flush();
    });

    try {
        SafeSave(indexTarget, [&](const PieceSink& sink) {
            std::string text;
            for (std::string& line : lines) {
                text += EncodeLine(newKey, std::move(line));
                text += "\r\n";
                if (text.size() >= kWriteChunk) {
                    sink(text);
                    text.clear();
                }
            }
            sink(text);
        });
    } catch (...) {
        // The new body file is already saved at this point and is useless without its index, so it
        // goes too.
        std::error_code ec;
        std::filesystem::remove(bodyTarget, ec);
        throw;
    }
}

void RekeyStoreFiles(const std::string& folder, std::string_view oldKey, std::string_view newKey,
                     const std::string& verifier, const std::vector<RekeyedFile>& others) {
    // A committed change not yet in place would make oldKey the wrong key:
    // only the login may finish it. What an uncommitted attempt left goes.
    if (std::filesystem::exists(folder + kRekeyMarkName))
        throw StoreError(
            "An earlier password change is not completed yet; it is completed at the next login");
    RemoveLeftovers(folder);
    std::vector<std::string> names{"MailHead.dat", "Mail.dat"};
    try {
        // Both files are written under pending names; the old ones are only read.
        WriteRekeyedStore(folder, oldKey, newKey, folder + names[0] + kRekeySuffix,
                          folder + names[1] + kRekeySuffix);
        for (const RekeyedFile& file : others) {
            SafeSave(folder + file.Name + kRekeySuffix, file.Bytes);
            names.push_back(file.Name);
        }
        // The mark holds the header, the verifier and one name per line. With a contact file that
        // makes six lines, the names starting at index 2.
        std::string mark = std::string(kMarkHeader) + "\r\n" + verifier + "\r\n";
        for (const std::string& name : names)
            mark += name + "\r\n";
        // This is the commit point. A failure up to here deletes the new files, one after it must
        // leave them for FinishStoreRekeying.
        SafeSave(folder + kRekeyMarkName, mark);
    } catch (...) {
        RemoveLeftovers(folder);
        throw;
    }
    FinishStoreRekeying(folder);
}

RekeyRecovery FinishStoreRekeying(const std::string& folder) {
    const std::string markPath = folder + kRekeyMarkName;
    if (!std::filesystem::exists(markPath)) {
        bool leftovers = false;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            leftovers = leftovers || entry.path().filename().string().find(kRekeySuffix) != std::string::npos;
        if (!leftovers) return RekeyRecovery::NothingPending;
        RemoveLeftovers(folder);
        return RekeyRecovery::Discarded;
    }

    StringList mark;
    mark.LoadFromFile(markPath);
    bool committed = mark.Count() >= 2 && mark[0] == kMarkHeader;
    if (committed) {
        const std::string setup = folder + "Setup.ini";
        const std::string pendingSetup = setup + kRekeySuffix;
        // The new "Setup.ini" may already have been renamed before an interruption, so the
        // verifier is looked up in the pending file if there is one, otherwise in the one in
        // place.
        committed = PasswordLineOf(std::filesystem::exists(pendingSetup) ? pendingSetup : setup) == mark[1];
    }
    if (committed) {
        for (std::size_t i = 2; i < mark.Count(); ++i) {
            const std::string target = folder + mark[i];
            if (mark[i].find('/') != std::string::npos) continue; // only files of this folder
            // A missing pending file means that its rename was done earlier, so a repeated run
            // carries on where the last one stopped.
            if (std::filesystem::exists(target + kRekeySuffix)) Rename(target + kRekeySuffix, target);
        }
        // The renames must reach the disk before the mark goes; otherwise a crash could lose the
        // mark while some old files are still in place.
        SyncFolderOf(markPath);
    }
    std::filesystem::remove(markPath);
    SyncFolderOf(markPath);
    // After a commit the listed files have been renamed already; without one, this discards the
    // new files.
    RemoveLeftovers(folder);
    return committed ? RekeyRecovery::Finished : RekeyRecovery::Discarded;
}

} // namespace zora

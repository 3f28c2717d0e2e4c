#include "store/body_store.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "store/store_errors.h"
#include "store/store_globals.h"

#include <algorithm>
#include <vector>

namespace zora {

namespace {

constexpr std::int64_t Block = static_cast<std::int64_t>(BodyBlockSize);
constexpr char LeaderByte = 0x00;
constexpr char TrailerByte = 0x01;
// Text is written in pieces of whole blocks, so the block offsets stay put.
constexpr std::size_t WriteChunk = 128 * BodyBlockSize;
// Copies read together: one read of at most this many bytes, skipping at
// most this many between two copies.
constexpr std::int64_t MaxPieceBytes = 4 << 20;
constexpr std::int64_t MaxSkippedBytes = 64 << 10;

template <typename Shift>
void ShiftBlock(std::span<char> block, const BlockKey& key, Shift shift) {
    const std::size_t n = std::min(block.size(), BodyBlockSize);
    for (std::size_t k = 0; k < n; ++k)
        block[k] = static_cast<char>(shift(static_cast<unsigned char>(block[k]), key[k]));
}

bool AllBytes(std::string_view bytes, char value) {
    return bytes.find_first_not_of(value) == std::string_view::npos;
}

void UnscrambleText(std::span<char> text, const BlockKey& key) {
    for (std::size_t at = 0; at < text.size(); at += BodyBlockSize)
        UnscrambleBlock(text.subspan(at), key);
}

std::string ReadCopy(std::int64_t start, std::int64_t fullBlocks, std::int64_t lastLen) {
    if (StoredCopyEnd(start, fullBlocks, lastLen) < 0)
        throw StoreError("The mail's record holds impossible positions (start " + std::to_string(start) +
                         ", " + std::to_string(fullBlocks) + " blocks and " + std::to_string(lastLen) +
                         " bytes)");
    const std::int64_t length = fullBlocks * Block + lastLen;

    LockGuard lock(MailFileLock);
    const std::int64_t size = MailFileStream.Size();
    if (start + 2 * Block + length > size)
        throw StoreError("The mail's text lies outside \"Mail.dat\" (" +
                         std::to_string(start + 2 * Block + length) + " bytes needed, the file has " +
                         std::to_string(size) + ")");
    std::string frame(BodyBlockSize, '\0');
    MailFileStream.ReadAt(start, frame.data(), BodyBlockSize);
    if (!AllBytes(frame, LeaderByte))
        throw StoreError("No stored mail begins at position " + std::to_string(start) + " of \"Mail.dat\"");
    std::string text(static_cast<std::size_t>(length), '\0');
    MailFileStream.ReadAt(start + Block, text.data(), text.size());
    MailFileStream.ReadAt(start + Block + length, frame.data(), BodyBlockSize);
    if (!AllBytes(frame, TrailerByte))
        throw StoreError("The stored mail at position " + std::to_string(start) +
                         " of \"Mail.dat\" does not end where its record says");

    if (!LoginPassword.empty()) UnscrambleText(text, MakeBlockKey(LoginPassword));
    return text;
}

} // namespace

std::int64_t StoredCopyEnd(std::int64_t start, std::int64_t fullBlocks, std::int64_t lastLen) {
    if (start < 0 || start > MaxBodyFileSize || fullBlocks < 0 || lastLen < 0 || lastLen >= Block ||
        fullBlocks > (MaxBodyFileSize - 3 * Block - start) / Block)
        return -1;
    return start + 2 * Block + fullBlocks * Block + lastLen;
}

BlockKey MakeBlockKey(std::string_view key) {
    BlockKey out{};
    if (key.empty()) return out;
    for (std::size_t k = 0; k < BodyBlockSize; ++k)
        out[k] = static_cast<unsigned char>(key[k % key.size()]);
    return out;
}

void ScrambleBlock(std::span<char> block, const BlockKey& key) {
    ShiftBlock(block, key, [](unsigned c, unsigned k) { return c - k; });
}

void UnscrambleBlock(std::span<char> block, const BlockKey& key) {
    ShiftBlock(block, key, [](unsigned c, unsigned k) { return c + k; });
}

void OpenMailFileStream() {
    LockGuard lock(MailFileLock);
    MailFileStream.Open(UserFolder + "Mail.dat");
}

void AppendToMailStore(TMailFile& record, std::string_view text) {
    const bool scramble = !LoginPassword.empty();
    const BlockKey key = MakeBlockKey(LoginPassword);

    // The lock serialises only the claims of room: the copy is written
    // outside it, while other mails claim and write theirs. Nothing leads
    // to the room but the record, which gets its positions once the whole
    // copy is written; a copy cut short is room no record names.
    BodyFile::Claim claim;
    {
        LockGuard lock(MailFileLock);
        claim = MailFileStream.ClaimAppend(2 * Block + static_cast<std::int64_t>(text.size()));
    }
    const std::int64_t start = claim.Start;
    std::int64_t pos = start;
    // The leader goes out with the first piece of text and the trailer with
    // the last, so that most mails take a single write.
    std::string chunk(BodyBlockSize, LeaderByte);
    std::size_t at = 0;
    do {
        const std::size_t from = chunk.size();
        chunk.append(text.substr(at, WriteChunk));
        if (scramble)
            for (std::size_t b = from; b < chunk.size(); b += BodyBlockSize)
                ScrambleBlock(std::span<char>(chunk).subspan(b), key);
        at += WriteChunk;
        if (at >= text.size()) chunk.append(BodyBlockSize, TrailerByte);
        MailFileStream.WriteClaimed(claim, pos, chunk);
        pos += static_cast<std::int64_t>(chunk.size());
        chunk.clear();
    } while (at < text.size());

    record.StartPos = start;
    record.FullBlocks = static_cast<std::int64_t>(text.size() / BodyBlockSize);
    record.LastBlockLen = static_cast<std::int32_t>(text.size() % BodyBlockSize);
    record.EndPos = pos;
    record.ViewStartPos = record.StartPos;
    record.ViewFullBlocks = record.FullBlocks;
    record.ViewLastBlockLen = record.LastBlockLen;
}

std::string ReadFromMailStore(const TMailFile& record) {
    return ReadCopy(record.StartPos, record.FullBlocks, record.LastBlockLen);
}

std::string ReadDisplayCopy(const TMailFile& record) {
    return ReadCopy(record.ViewStartPos, record.ViewFullBlocks, record.ViewLastBlockLen);
}

void ReadDisplayCopies(std::span<const TMailFile* const> records,
                       const std::function<void(std::size_t, std::string_view)>& take) {
    struct Copy {
        std::size_t index;
        std::int64_t start, end; // the leader's first byte, one past the trailer
    };
    std::int64_t size = 0;
    {
        LockGuard lock(MailFileLock);
        size = MailFileStream.Size();
    }
    // Copies that cannot lie in the file are not handed over.
    std::vector<Copy> copies;
    copies.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TMailFile& m = *records[i];
        const std::int64_t end = StoredCopyEnd(m.ViewStartPos, m.ViewFullBlocks, m.ViewLastBlockLen);
        if (end >= 0 && end <= size) copies.push_back({i, m.ViewStartPos, end});
    }
    std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) { return a.start < b.start; });
    const std::string key = LoginPassword;
    const BlockKey blockKey = MakeBlockKey(key);
    std::string piece, own;
    for (std::size_t first = 0; first < copies.size();) {
        // The copies that lie close together are read in one piece.
        std::size_t last = first + 1;
        std::int64_t end = copies[first].end;
        while (last < copies.size() && copies[last].start - end <= MaxSkippedBytes &&
               std::max(end, copies[last].end) - copies[first].start <= MaxPieceBytes) {
            end = std::max(end, copies[last].end);
            ++last;
        }
        const std::int64_t from = copies[first].start;
        {
            LockGuard lock(MailFileLock);
            // A file that shrank since holds fewer of the copies.
            end = std::min(end, MailFileStream.Size());
            piece.resize(static_cast<std::size_t>(std::max<std::int64_t>(end - from, 0)));
            if (!piece.empty()) MailFileStream.ReadAt(from, piece.data(), piece.size());
        }
        for (std::size_t c = first; c < last; ++c) {
            const Copy& copy = copies[c];
            if (copy.end > end) continue;
            const auto at = static_cast<std::size_t>(copy.start - from);
            const auto length = static_cast<std::size_t>(copy.end - copy.start - 2 * Block);
            const std::span<char> text(piece.data() + at + BodyBlockSize, length);
            if (!AllBytes(std::string_view(piece).substr(at, BodyBlockSize), LeaderByte) ||
                !AllBytes(std::string_view(piece).substr(at + BodyBlockSize + length, BodyBlockSize),
                          TrailerByte))
                continue;
            // Unscrambled apart: a damaged record may name bytes of another copy.
            if (key.empty()) {
                take(copy.index, std::string_view(text.data(), text.size()));
                continue;
            }
            own.assign(text.data(), text.size());
            UnscrambleText(own, blockKey);
            take(copy.index, own);
        }
        first = last;
    }
}

} // namespace zora

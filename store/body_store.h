#pragma once
// The texts of the stored mails in "Mail.dat": each copy is a leader block
// of 500 bytes 0x00, the text, and a trailer block of 500 bytes 0x01. The
// index record alone says where a copy starts and how long its text is. With
// a login password every 500-byte block of text is scrambled with the
// password's bytes, the key restarting at every block.

#include "store/mail_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace zora {

constexpr std::size_t BodyBlockSize = 500;
// No body file grows this large: a record naming bytes beyond it holds a
// damaged number, and keeping room for them would make every append fail.
constexpr std::int64_t MaxBodyFileSize = std::int64_t{1} << 40;

// Where a copy at `start` with this text length ends (after its trailer
// block), or -1 for positions that no copy in a body file can have.
std::int64_t StoredCopyEnd(std::int64_t start, std::int64_t fullBlocks, std::int64_t lastLen);

// The key laid over one block: byte k of a block goes with key[k mod L].
using BlockKey = std::array<unsigned char, BodyBlockSize>;
BlockKey MakeBlockKey(std::string_view key);
// stored = plain - key byte and plain = stored + key byte, modulo 256; a
// block is at most BodyBlockSize bytes and starts at block offset 0.
void ScrambleBlock(std::span<char> block, const BlockKey& key);
void UnscrambleBlock(std::span<char> block, const BlockKey& key);

// Opens UserFolder + "Mail.dat" as MailFileStream, creating it when missing.
void OpenMailFileStream();

// Appends the text as one copy and sets the record's positions; the display
// copy's positions are set to the same. The record is changed only when the
// whole copy was written. Takes MailFileLock to claim the copy's room, not
// while writing it. Throws FileError or StoreError.
void AppendToMailStore(TMailFile& record, std::string_view text);

// The text (unscrambled) of the full copy and of the display copy. Takes
// MailFileLock. Throws StoreError when the record points outside the file or
// not at a stored copy.
std::string ReadFromMailStore(const TMailFile& record);
std::string ReadDisplayCopy(const TMailFile& record);

// The display copies of many records, read in the order of their places in
// the file, a piece of the file a read and MailFileLock held for each read
// only. `take` gets the index of a record in `records` and its text
// (unscrambled, valid during the call). A record whose copy cannot be read
// as ReadDisplayCopy would read it is not handed over. Throws FileError.
void ReadDisplayCopies(std::span<const TMailFile* const> records,
                       const std::function<void(std::size_t, std::string_view)>& take);

} // namespace zora

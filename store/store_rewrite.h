#pragma once
// The rewrite of the whole store: every kept record's text copied into a new
// body file, the index made anew beside it, and both swapped in so that a
// crash at any moment leaves the old pair or the new pair, never a mix.
//
// The swap: "Mail.new" and "MailHead.new" are written and flushed, then the
// mark "Rewrite.ok" is written and flushed, then both are renamed over the
// old files and the mark goes. FinishStoreRewrite, run before the index is
// loaded, completes a swap whose mark is there and deletes the new files of
// one whose mark is not.

#include <cstddef>
#include <functional>
#include <string>

namespace zora {

// What a rewrite kept of the index.
struct RewriteReport {
    std::size_t Kept = 0;    // records in the new index
    std::size_t Dropped = 0; // records or runs of lines that could not be read
    std::size_t Emptied = 0; // kept records whose text was lost (or a tombstone's)
    bool Rewrote = false;    // false when a damaged index was left alone (no backup)
};

// Before the index is loaded: completes or undoes a swap a crash cut short.
// Throws FileError when a rename fails.
void FinishStoreRewrite();

// Whether a repair would drop records: lines that form no record, or records
// whose lines do not read. Takes MailHeadLock.
bool IndexHasUnreadableRecords();

// Repairs and compacts the store: records that cannot be read are skipped
// (the walk resynchronises at the next record that reads), tombstones lose
// their text and, without a server UID, their record; records whose text
// lies beyond the end of "Mail.dat" stay without text. When records are to
// be dropped, `backup` is run first (a copy of the profile's data files);
// it returns false when the copy failed, and then nothing is changed.
// Takes MailHeadLock and MailFileLock. Throws FileError or StoreError; the
// old files then stay in use.
RewriteReport OptimizeMailDatabase(const std::function<bool()>& backup = {});

// The same without dropping tombstones, and the mails of `folder` that have
// a display copy keep only it: their attachments are gone.
RewriteReport CompactMailStore(const std::string& folder, const std::function<bool()>& backup = {});

// Rewrites the body file with every block unscrambled (decrypt) or scrambled
// (encrypt) with the current LoginPassword; the index lines stay as they are.
void DecryptMailStore();
void EncryptMailStore();

} // namespace zora

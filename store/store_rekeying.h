#pragma once
// Re-keying the stores of a profile folder from one password to another, so
// that a crash or a full disk at any moment leaves every mail readable under
// the old password or under the new one, never a mix.
//
// Every new file is written beside its old one as Name + ".rekey" (the index
// and the body file in one pass from the old key to the new). Then the
// commit mark "Rekey.mark" is saved: it holds the verifier of the new
// password (line 25 of the new "Setup.ini") and the names of the files.
// Only then are the new files renamed over the old ones, and the mark goes.
// FinishStoreRekeying, run at login before anything is read, completes the
// renames of a mark that matches the new "Setup.ini"; without such a mark it
// deletes what a broken re-keying left. Main thread, no worker running.
#include <string>
#include <string_view>
#include <vector>

namespace zora {

inline constexpr const char* kRekeyMarkName = "Rekey.mark";
inline constexpr const char* kRekeySuffix = ".rekey";

// A file of the profile folder that takes new bytes with the re-keying.
struct RekeyedFile {
    std::string Name; // "Contact.dat", "Setup.ini"
    std::string Bytes;
};

// Writes "MailHead.dat" re-keyed to indexTarget and "Mail.dat" to
// bodyTarget (each by a safe save): every record's lines are decoded with
// oldKey and encoded with newKey, and the text of every live record's full
// and display copy is copied block by block, unscrambled with oldKey and
// scrambled with newKey, into a compact new body file; tombstones keep no
// text. A missing index is an empty one. Throws StoreError, naming the
// record, for an index that does not walk or a copy outside "Mail.dat" (the
// store wants a repair first), FileError when a file cannot be read or
// written; the targets are then left as they were.
void WriteRekeyedStore(const std::string& folder, std::string_view oldKey, std::string_view newKey,
                       const std::string& indexTarget, const std::string& bodyTarget);

// The whole re-keying of the folder's index and body file together with the
// other files: `verifier` is line 25 of the new "Setup.ini" among them.
// Throws before the commit mark is saved with the old files untouched and
// nothing left beside them; a failure after it (a rename refused) throws
// too, and the next FinishStoreRekeying completes the change. Refuses, with
// StoreError, while the mark of an earlier change is still there.
void RekeyStoreFiles(const std::string& folder, std::string_view oldKey, std::string_view newKey,
                     const std::string& verifier, const std::vector<RekeyedFile>& others);

enum class RekeyRecovery {
    NothingPending,
    Finished,  // the new files took their places
    Discarded, // the leftovers of an unfinished re-keying were deleted
};

// Completes or undoes a re-keying left by a crash. Throws FileError when a
// rename of a committed change fails (the mark stays for the next try).
RekeyRecovery FinishStoreRekeying(const std::string& folder);

} // namespace zora

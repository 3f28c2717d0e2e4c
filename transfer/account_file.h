#pragma once
// "MailAccount.dat": the accounts of a profile, one block of lines per account,
// the blocks back to back with nothing between them. A block is 40 lines plus
// its signature lines and its IMAP mailbox lines:
//
//   0-35    the settings, one a line (lines 3-6, the credentials, scrambled
//           with the installation's account key)
//   36, 37  empty
//   38      N1, the number of signature lines, then the N1 lines
//   39+N1   N2, the number of IMAP mailbox lines, then the N2 lines
//
// Booleans are "True" or "False" (only exactly "True" reads as true), numbers
// decimal text; an empty line 34 reads as -1. These functions work on a copy
// of the lines and take no lock.

#include "store/mail_records.h"

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace zora {

inline constexpr const char* kAccountFileName = "MailAccount.dat";

// Lines of a block (from its first line) that the operations read directly.
inline constexpr std::size_t kNameLine = 0;
inline constexpr std::size_t kAddressLine = 2;
inline constexpr std::size_t kIncomingFolderLine = 19;
inline constexpr std::size_t kDraftsFolderLine = 27;
inline constexpr std::size_t kSentFolderLine = 28;
inline constexpr std::size_t kToSendFolderLine = 29;
inline constexpr std::size_t kDeletedFolderLine = 30;
inline constexpr std::size_t kSpamFolderLine = 31;

// The lines do not form whole blocks (a truncated or hand-edited file). The
// message names the file and the first line (counted from 1) that is wrong.
class AccountFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Where one account's block lies. Start is a 0-based line index.
struct AccountBlock {
    std::size_t Start = 0;
    std::size_t SignatureCount = 0;
    std::size_t ImapFolderCount = 0;
    std::size_t End() const { return Start + 40 + SignatureCount + ImapFolderCount; }
};

// The block that starts at the line. Throws AccountFileError when a count line
// is missing or not a number, or when the block runs past the last line.
AccountBlock AccountBlockAt(const std::vector<std::string>& lines, std::size_t start);

// True when every line from start on is empty: the blocks have ended. Empty
// lines after the last block (left by a hand edit) hold no account.
bool NoBlockFrom(const std::vector<std::string>& lines, std::size_t start);

// Calls visit(block) for each block in file order until it returns true.
// Throws AccountFileError at the first damaged block it reaches.
template <typename Visit>
void WalkAccountBlocks(const std::vector<std::string>& lines, Visit&& visit) {
    for (std::size_t start = 0; !NoBlockFrom(lines, start);) {
        const AccountBlock block = AccountBlockAt(lines, start);
        if (visit(block)) return;
        start = block.End();
    }
}

// Fills every member of the account from the block; the lists are replaced.
// Throws AccountFileError when a number line holds no number.
void ReadAccountBlock(const std::vector<std::string>& lines, const AccountBlock& block,
                      TMailAccount& account);

// The block's lines for the account, in file order. A line break inside a
// value would shift every later line of the file, so CR, LF and NUL become
// blanks.
std::vector<std::string> AccountBlockLines(const TMailAccount& account);

} // namespace zora

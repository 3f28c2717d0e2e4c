#pragma once
// The users of an installation. Each user's data lives in a folder of the
// program folder named after the user, so a name is accepted only when it
// stays one plain folder there. The names are listed in "UserAccount.dat";
// "AutoLogin.dat" may name the user to log in without the login window.

#include "core/string_list.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zora {

inline constexpr const char* kUserListFileName = "UserAccount.dat";
inline constexpr const char* kAutoLoginFileName = "AutoLogin.dat";

// False for a name that cannot be a folder of its own in the program folder:
// empty, ".", "..", or holding "/", "\" or a control character.
bool IsUsableUserName(std::string_view name);

// Creates the profile folder ProgramFolder + name (one level, no parents).
// True when the name is usable and the folder exists afterwards, created now
// or before.
bool CreateUserFolder(const std::string& programFolder, const std::string& name);

// The folder of a user's profile, ending in "/".
std::string ProfileFolder(const std::string& programFolder, const std::string& name);

// An empty user list: sorted with letter case ignored, no name twice.
StringList NewUserList();

// The user list of "UserAccount.dat" (any byte-order mark, or ANSI without
// one). Unusable names are left out, so no later step can take one for a
// folder. Empty when the file does not exist; throws FileError when it
// exists but cannot be read.
StringList LoadUserList(const std::string& programFolder);

// Writes the list as UTF-16 LE with the mark FF FE, CR LF after each name,
// by a safe save. Throws FileError.
void SaveUserList(const std::string& programFolder, const StringList& users);

// "AutoLogin.dat": whether it exists and the name it holds (ANSI, read as it
// stands up to the first line break).
struct AutoLoginFile {
    bool exists = false;
    std::string name; // UTF-8
};
AutoLoginFile ReadAutoLoginFile(const std::string& programFolder);

// The list index of the user to log in without the window, or nothing when
// the window must be shown. Tried only on the first start of the process,
// when the list holds exactly one name or "AutoLogin.dat" exists: the
// candidate is the file's name (letter case ignored), else the only name, and
// a candidate whose profile has a password needs the window.
std::optional<std::size_t> AutoLoginChoice(bool firstStart, const StringList& users,
                                           const AutoLoginFile& file,
                                           const std::function<bool(const std::string&)>& hasPassword);

// Line 25 of the profile's "Setup.ini" when the file has more than 25 lines:
// the verifier of the profile's password, empty for none. Nothing when the
// file is missing or shorter; throws FileError when it cannot be read.
std::optional<std::string> ReadPasswordLine(const std::string& profileFolder);

// True when the profile's "Setup.ini" has more than 25 lines and line 25 is
// not empty. An unreadable file counts as a password, so that it never opens
// without one.
bool ProfileHasPassword(const std::string& profileFolder);

} // namespace zora

#pragma once
// The fixed keys of the keyed scramblers, one per kind of data.
//
// A scrambled text carries nothing that tells a right key from a wrong one, so
// a key must never change once data has been written with it: data written
// under the old key would silently read back as garbage. The defaults below
// are therefore frozen. An installation may replace any of them with the file
// "ScramblerKeys.ini" in the program folder, which is read once at start-up,
// before any data file is read or written, and never again while the program
// runs. Choose its values before the first profile is created and keep them.
//
// "ScramblerKeys.ini": one "Name=value" line per key, names as in
// BuiltInKeys below; the value is every byte after the first "=" up to the
// line end (blanks included, so mind trailing blanks), in the ANSI code page.
// Empty lines and lines starting with ";" are ignored. A key left out keeps its
// default. ProxyKey may hold only lowercase letters a to z: that keeps the
// scrambled proxy values of "proxy.ini" free of line breaks.

#include <stdexcept>
#include <string>
#include <string_view>

namespace zora {

// Setup.ini's options password: 23 capital letters and punctuation.
inline constexpr std::string_view kDefaultOptionsPasswordKey = "QX!MZ#KR.VB?TLW;HJ-PN*F";
// The four credential lines of every account in "MailAccount.dat": 23 capital letters and punctuation.
inline constexpr std::string_view kDefaultAccountKey = "GE%YU:AO,DS&IC=WR_TK+BN";
// The whole text of "Address.dat": 17 digits, letters and punctuation, one above 127 (0xA7, the ANSI section
// sign).
inline constexpr std::string_view kDefaultAddressKey = "7hQ2$kW9\xA7mZ4!pR8x";
// Contact fields of a profile without a password: 13 letters and digits.
inline constexpr std::string_view kDefaultContactKey = "K7m2Qx9Vb4Rt8";
// Proxy user names and passwords in "proxy.ini" (byte-wise add): 17 lowercase letters.
inline constexpr std::string_view kDefaultProxyKey = "qmzvrtkwpxhdjbnyc";

inline constexpr const char* kScramblerKeyFileName = "ScramblerKeys.ini";

struct BuiltInKeys {
    std::string OptionsPasswordKey{kDefaultOptionsPasswordKey};
    std::string AccountKey{kDefaultAccountKey};
    std::string AddressKey{kDefaultAddressKey};
    std::string ContactKey{kDefaultContactKey};
    std::string ProxyKey{kDefaultProxyKey};
};

// "ScramblerKeys.ini" is malformed; the message names the file and the line.
class KeyFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The defaults overridden by the key file of the folder when it has one.
// Throws KeyFileError for a malformed file and FileError for an unreadable one.
BuiltInKeys ReadScramblerKeys(const std::string& programFolder);

// Start-up: reads the key file of the program folder and puts its keys in
// force. Throws as ReadScramblerKeys, and std::logic_error when keys are
// already in force (loaded before, or used by ScramblerKeys()).
void LoadScramblerKeys(const std::string& programFolder);

// The keys in force. The first call fixes them for the life of the process:
// the defaults, unless LoadScramblerKeys ran before. Safe on any thread.
const BuiltInKeys& ScramblerKeys();

} // namespace zora

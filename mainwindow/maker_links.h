#pragma once
// The texts of the "Register" and "Failure Report" mails (their addresses
// are the maker's, maker_addresses.h).

#include <string>
#include <string_view>

namespace zora {

inline constexpr const char* kRegisterBody = "How did you hear about Zora-Mail:";
// "Register Zora-Mail:_" and this build's version.
std::string RegisterSubject();

// What the failure report tells about the installation.
struct FailureReportFacts {
    bool AutoCheck = false;
    std::string AutoCheckInterval; // UTF-8
    std::string Accounts;          // AccountSummary: no names, hosts or passwords
    bool Encrypted = false;        // the profile has a password
    std::string BrowserVersion;
};

// The mailto address of the failure report: the support address, the
// subject and a body whose lines end in CR, every value percent-encoded so
// that no text in it can end the subject or start another header.
std::string FailureReportUrl(const std::string& address, const FailureReportFacts& facts);

} // namespace zora

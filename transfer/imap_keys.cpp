/*
 * Builds and parses message keys, and translates mailbox names to folder paths and back. It is
 * plain text work without shared state, so the results depend on the arguments alone. The
 * separator must be the same in both directions for a folder to lead back to its mailbox.
 */
#include "transfer/imap_keys.h"

#include <algorithm>

namespace zora {

namespace {

constexpr std::string_view kValidityMark = ";UIDVALIDITY=";
constexpr std::string_view kUidMark = "/;UID=";

// True for an empty text too, which lets the two empty numbers of a waiting key pass.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

std::string MakeImapKey(std::string_view mailbox, std::string_view uidValidity, std::string_view uid) {
    std::string key;
    key.reserve(mailbox.size() + kValidityMark.size() + uidValidity.size() + kUidMark.size() + uid.size());
    key.append(mailbox).append(kValidityMark).append(uidValidity).append(kUidMark).append(uid);
    return key;
}

std::string WaitingImapKey(std::string_view mailbox) {
    return MakeImapKey(mailbox, "", "");
}

std::optional<ImapKey> ParseImapKey(std::string_view key) {
    // Searching from the end keeps marks inside a mailbox name harmless:
    // "a/;UID=5;UIDVALIDITY=7/;UID=9" gives mailbox "a/;UID=5", validity 7 and UID 9.
    const std::size_t uidAt = key.rfind(kUidMark);
    if (uidAt == std::string_view::npos) return std::nullopt;
    const std::string_view uid = key.substr(uidAt + kUidMark.size());
    const std::string_view head = key.substr(0, uidAt);
    const std::size_t validityAt = head.rfind(kValidityMark);
    if (validityAt == std::string_view::npos) return std::nullopt;
    const std::string_view validity = head.substr(validityAt + kValidityMark.size());
    // Both numbers must be present or both empty; "INBOX;UIDVALIDITY=7/;UID=" is no key.
    if (!AllDigits(uid) || !AllDigits(validity) || uid.empty() != validity.empty()) return std::nullopt;
    return ImapKey{std::string(head.substr(0, validityAt)), std::string(validity), std::string(uid)};
}

std::string MailboxPath(std::string_view mailbox, char separator) {
    std::string path(mailbox);
    if (separator != '\0') std::replace(path.begin(), path.end(), separator, '\\');
    return path;
}

std::string MailboxFolder(const TMailAccount& account, std::string_view mailbox, char separator) {
    if (mailbox.empty()) return account.IncomingFolder;
    return account.IncomingFolder + MailboxPath(mailbox, separator) + "\\";
}

std::optional<std::string> FolderMailbox(const TMailAccount& account, std::string_view folder,
                                         char separator) {
    const std::string_view root = account.IncomingFolder;
    // An empty root would be a prefix of every folder. The size test demands at least one
    // character between root and closing backslash: for root "In\" (3), "In\A\" (5) passes and
    // yields "A".
    if (root.empty() || folder.size() <= root.size() + 1 || !folder.starts_with(root) ||
        !folder.ends_with('\\'))
        return std::nullopt;
    const std::string_view path = folder.substr(root.size(), folder.size() - root.size() - 1);
    std::string mailbox;
    for (const char c : path)
        mailbox += c == '\\' && separator != '\0' ? separator : c;
    return mailbox;
}

} // namespace zora

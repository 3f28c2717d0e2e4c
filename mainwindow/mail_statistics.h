#pragma once
// The counts of Help > "Statistics", over the live records of the message
// index. The caller holds MailHeadLock.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zora {

// Whether a folder path is some account's sent folder.
using SentFolderTest = std::function<bool(const std::string& folder)>;

struct MailCounts {
    std::int64_t Stored = 0;          // CountStoredMails
    std::int64_t Sent = 0;            // CountSentMails
    double OldestSent = -1;           // OldestSentMailDate: -1 without a sent mail
    std::int64_t Attachments = 0;     // CountAllAttachments
    std::int64_t SentAttachments = 0; // CountSentAttachments
};
MailCounts CountMails(const SentFolderTest& isSent);

// Live records whose first recipient equals the address, letter case aside.
std::int64_t CountMailsToAddress(std::string_view address);
// Live records of a sent folder whose whole From text equals the address,
// letter case aside (a From with a display name does not).
std::int64_t CountSentMailsFrom(std::string_view address, const SentFolderTest& isSent);

// The count per day since the oldest sent mail: the whole days between the
// two (at least 1), halves rounded to the even neighbour.
std::int64_t PerDay(std::int64_t count, double oldestSent, double now);

struct StatisticsAccount {
    std::string Name; // UTF-8
    std::string Address;
};
// The rows of the window, label and value, in order; labels are the
// language entries 776 to 787 (the account rows followed by the name).
// Takes MailHeadLock (the caller must not hold LanguageLock).
std::vector<std::pair<std::string, std::string>>
StatisticsRows(const std::vector<StatisticsAccount>& accounts, const SentFolderTest& isSent, double now);

} // namespace zora

/*
 * Computes the statistics window from full walks over the live mails. StatisticsRows is the entry
 * that takes the lock; the counting functions rely on its being held. One walk gives the totals,
 * and each account adds two more, so the time grows with accounts times mails.
 */
#include "mainwindow/mail_statistics.h"

#include "core/ascii.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "mainwindow/stored_mail_walk.h"

#include <algorithm>
#include <cmath>

namespace zora {

MailCounts CountMails(const SentFolderTest& isSent) {
    MailCounts counts;
    ForEachLiveMail([&](const TMailFile& mail) {
        ++counts.Stored;
        counts.Attachments += mail.AttachmentCount;
        if (!isSent(mail.Folder)) return;
        ++counts.Sent;
        counts.SentAttachments += mail.AttachmentCount;
        // The -1 test lets the first sent mail set the date; without it no real date would be
        // below the start value.
        if (counts.OldestSent == -1 || mail.Date < counts.OldestSent) counts.OldestSent = mail.Date;
    });
    return counts;
}

std::int64_t CountMailsToAddress(std::string_view address) {
    const std::string wanted = AsciiLowerCase(address);
    std::int64_t n = 0;
    // The comparison adds 1 or 0.
    ForEachLiveMail([&](const TMailFile& mail) { n += AsciiLowerCase(mail.ToAddress) == wanted; });
    return n;
}

std::int64_t CountSentMailsFrom(std::string_view address, const SentFolderTest& isSent) {
    const std::string wanted = AsciiLowerCase(address);
    std::int64_t n = 0;
    ForEachLiveMail(
        [&](const TMailFile& mail) { n += isSent(mail.Folder) && AsciiLowerCase(mail.From) == wanted; });
    return n;
}

std::int64_t PerDay(std::int64_t count, double oldestSent, double now) {
    // The floor of 1 avoids a division by zero for a first day. With no sent mail the start is -1,
    // so at day 45000 the divisor is 45001 and averages shrink towards 0.
    const double days = std::max(1.0, std::trunc(now - oldestSent));
    // 5 mails in 2 days are 2.5 and give 2; 7 in 2 days are 3.5 and give 4.
    return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(count) / days));
}

std::vector<std::pair<std::string, std::string>>
StatisticsRows(const std::vector<StatisticsAccount>& accounts, const SentFolderTest& isSent, double now) {
    std::vector<std::string> labels; // read before the index is locked
    for (std::size_t entry = 776; entry <= 787; ++entry)
        labels.push_back(LanguageTexts[entry]);
    // Held across all the walks, so the totals and account rows describe the same state of the
    // index.
    LockGuard lock(MailHeadLock);
    const MailCounts c = CountMails(isSent);
    std::vector<std::pair<std::string, std::string>> rows;
    auto add = [&](std::size_t entry, const std::string& suffix, std::int64_t value) {
        // Labels start at entry 776, so entry 780 is labels[4].
        rows.emplace_back(labels[entry - 776] + suffix, std::to_string(value));
    };
    add(776, "", static_cast<std::int64_t>(accounts.size()));
    add(777, "", c.Stored);
    add(778, "", c.Sent);
    add(779, "", c.Stored - c.Sent);
    add(780, "", PerDay(c.Sent, c.OldestSent, now));
    // Mails outside sent folders are also averaged from the oldest sent mail, not from their own
    // oldest.
    add(781, "", PerDay(c.Stored - c.Sent, c.OldestSent, now));
    add(782, "", c.Attachments);
    add(783, "", c.SentAttachments);
    add(784, "", c.Attachments - c.SentAttachments);
    for (const StatisticsAccount& account : accounts) {
        const std::int64_t received = CountMailsToAddress(account.Address);
        const std::int64_t sent = CountSentMailsFrom(account.Address, isSent);
        add(785, account.Name, received);
        add(786, account.Name, sent);
        // Negative when the account sent more than it received.
        add(787, account.Name, received - sent);
    }
    return rows;
}

} // namespace zora

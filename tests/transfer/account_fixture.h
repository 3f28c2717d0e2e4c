#pragma once
// A profile folder of its own for each account test, with the account and
// password globals reset before and after.

#include "store/mail_records.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

namespace zora::test {

class AccountTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // "MailAccount.dat" of the profile: written whole, or read back.
    void WriteAccountFile(const std::vector<std::string>& lines) const;
    std::string AccountFileBytes() const;

    TempDir profile_;
};

// An account with every member set to something of its own, derived from the
// name; its folders lie below "<name>\".
TMailAccount SampleAccount(const std::string& name);

// Every member, for comparing two records.
inline auto Members(const TMailAccount& a) {
    return std::tie(a.Name, a.DisplayName, a.Address, a.Login, a.Password, a.SmtpLogin, a.SmtpPassword,
                    a.IncomingHost, a.SmtpHost, a.IncomingPort, a.SmtpPort, a.Timeout, a.SavePassword,
                    a.IncomingSslMode, a.SmtpSslMode, a.SmtpAuth, a.LeaveOnServer, a.SpareNumber, a.SpareFlag,
                    a.IncomingFolder, a.Signature, a.AutoCheck, a.SpareFlag2, a.Protocol, a.PreviewHeaders,
                    a.AuthPop, a.DeleteFromServer, a.ServerDays, a.DraftsFolder, a.SentFolder, a.ToSendFolder,
                    a.DeletedFolder, a.SpamFolder, a.ImapFolders, a.ReplyToAddress, a.NoSpamCheck,
                    a.CheckInterval, a.PopBeforeSmtp);
}

// A block written by hand: 43 lines (two signature lines, one IMAP folder),
// every value its own, the credentials scrambled under the default account
// key; and the record it holds.
std::vector<std::string> WorkBlock();
TMailAccount WorkAccount();

// The lines of several blocks one after another.
std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& blocks);

} // namespace zora::test

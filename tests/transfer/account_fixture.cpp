/*
 * Gives the account tests a clean start and their sample data. AccountTest points UserFolder at a
 * temporary profile and resets the lists and password globals on both sides of a test, so nothing
 * carries over to the next one. SampleAccount derives a record from a name for tests that need
 * several accounts, while WorkBlock and WorkAccount hold one and the same account as file lines
 * and as a record. Those two have to be changed together.
 */
#include "tests/transfer/account_fixture.h"

#include "core/core_globals.h"
#include "core/string_list.h"
#include "transfer/transfer_globals.h"

namespace zora::test {

namespace {

// Shared by SetUp and TearDown. Resetting before a test as well covers globals that a test outside
// this fixture has changed.
void ResetGlobals() {
    CreateGlobalLists();
    PasswordPromptWanted = false;
    PasswordRequestAccount.clear();
    PromptedPassword.clear();
}

} // namespace

void AccountTest::SetUp() {
    ResetGlobals();
    // The folder is stored with its final slash. It is set after the reset, and TearDown empties
    // it so that no later test finds this profile by accident.
    UserFolder = profile_.path() + "/";
}

void AccountTest::TearDown() {
    ResetGlobals();
    UserFolder.clear();
}

void AccountTest::WriteAccountFile(const std::vector<std::string>& lines) const {
    // StringList joins the lines, so the file gets the line ends that class writes.
    profile_.write("MailAccount.dat", StringList(lines).Text());
}

std::string AccountTest::AccountFileBytes() const {
    // Returns the raw text, not parsed lines, so a test can show that a refused change left the
    // file exactly as it was.
    return profile_.read("MailAccount.dat");
}

// Texts follow the name, but numbers and most flags are the same for every name, so only the texts
// tell two samples apart. SpareNumber, both spare flags, PreviewHeaders, DeleteFromServer,
// NoSpamCheck and PopBeforeSmtp are not set and keep the values of a new record.
TMailAccount SampleAccount(const std::string& name) {
    TMailAccount a;
    a.Name = name;
    a.DisplayName = name + " Sender";
    a.Address = name + "@example.org";
    a.Login = name + ".login";
    a.Password = name + " pass";
    a.SmtpLogin = name + ".smtp";
    a.SmtpPassword = name + " smtp pass";
    a.IncomingHost = "in." + name + ".example.org";
    a.SmtpHost = "out." + name + ".example.org";
    a.IncomingPort = 993;
    a.SmtpPort = 465;
    a.Timeout = 30000;
    a.SavePassword = true;
    a.IncomingSslMode = 4;
    a.SmtpSslMode = 8;
    a.SmtpAuth = true;
    a.LeaveOnServer = true;
    a.IncomingFolder = name + "\\";
    a.Signature = {"-- ", name};
    a.AutoCheck = true;
    a.Protocol = 1;
    a.AuthPop = true;
    a.ServerDays = 14;
    // For "Work" this gives "Work\Drafts\": folder texts end in a backslash and have none in
    // front.
    a.DraftsFolder = name + "\\Drafts\\";
    a.SentFolder = name + "\\Sent\\";
    a.ToSendFolder = name + "\\Outbox\\";
    a.DeletedFolder = name + "\\Deleted\\";
    a.SpamFolder = name + "\\Spam\\";
    a.ImapFolders = {"INBOX"};
    a.ReplyToAddress = "reply." + name + "@example.org";
    a.CheckInterval = 600;
    return a;
}

// A line's meaning is its position, and the tests change lines by these indices, for example 9 for
// the incoming port and 38 for the signature count. A line added or removed here shifts all of
// them. The credentials are typed out, not computed, so a change in the scrambling shows up in the
// tests.
std::vector<std::string> WorkBlock() {
    return {
        "Work",              // 0 name
        "Jane Doe",          // 1 display name
        "jane@example.org",  // 2 address
        "2's?",              // 3 login "jane"
        ";XhL;/B",           // 4 password "s3cret!"
        "2's?c./D|",         // 5 SMTP login "jane.smtp"
        "8\xC3\xA4MI:9?~)",  // 6 SMTP password "p\xC3\xA4ss word": only printable bytes shift
        "imap.example.org",  // 7
        "smtp.example.org",  // 8
        "993",               // 9 incoming port
        "587",               // 10 SMTP port
        "30000",             // 11 time-out
        "True",              // 12 save password
        "4",                 // 13 incoming security
        "6",                 // 14 SMTP security
        "True",              // 15 SMTP authentication
        "False",             // 16 leave on server
        "2",                 // 17 spare number
        "False",             // 18 spare flag
        "Work\\",            // 19 incoming folder
        "True",              // 20 auto check
        "False",             // 21 spare flag 2
        "1",                 // 22 protocol
        "False",             // 23 preview headers
        "True",              // 24 Auth. POP
        "False",             // 25 delete from server
        "7",                 // 26 server days
        "Work\\Drafts\\",    // 27
        "Work\\Sent\\",      // 28
        "Work\\Outbox\\",    // 29
        "Work\\Deleted\\",   // 30
        "Work\\Spam\\",      // 31
        "reply@example.org", // 32 reply-to
        "True",              // 33 no spam check
        "600",               // 34 own interval
        "True",              // 35 POP before SMTP
        "",                  // 36
        "",                  // 37
        "2",                 // 38 N1
        "-- ",               // signature
        "Jane",              //
        "1",                 // N2
        "INBOX/Lists",       // IMAP folder
    };
}

TMailAccount WorkAccount() {
    TMailAccount a;
    a.Name = "Work";
    a.DisplayName = "Jane Doe";
    a.Address = "jane@example.org";
    a.Login = "jane";
    a.Password = "s3cret!";
    a.SmtpLogin = "jane.smtp";
    // The escape \xA4 ends at the "s", which is no hex digit. A letter from a to f straight after
    // it would be read as part of the escape.
    a.SmtpPassword = "p\xC3\xA4ss word";
    a.IncomingHost = "imap.example.org";
    a.SmtpHost = "smtp.example.org";
    a.IncomingPort = 993;
    a.SmtpPort = 587;
    a.Timeout = 30000;
    a.SavePassword = true;
    a.IncomingSslMode = 4;
    a.SmtpSslMode = 6;
    a.SmtpAuth = true;
    a.LeaveOnServer = false;
    a.SpareNumber = 2;
    a.SpareFlag = false;
    a.IncomingFolder = "Work\\";
    a.Signature = {"-- ", "Jane"};
    a.AutoCheck = true;
    a.SpareFlag2 = false;
    a.Protocol = 1;
    a.PreviewHeaders = false;
    a.AuthPop = true;
    a.DeleteFromServer = false;
    a.ServerDays = 7;
    a.DraftsFolder = "Work\\Drafts\\";
    a.SentFolder = "Work\\Sent\\";
    a.ToSendFolder = "Work\\Outbox\\";
    a.DeletedFolder = "Work\\Deleted\\";
    a.SpamFolder = "Work\\Spam\\";
    a.ImapFolders = {"INBOX/Lists"};
    a.ReplyToAddress = "reply@example.org";
    a.NoSpamCheck = true;
    a.CheckInterval = 600;
    a.PopBeforeSmtp = true;
    return a;
}

// Puts nothing between the blocks, as each one's length comes from its own counts. Two WorkBlocks
// give 86 lines, the second starting at index 43.
std::vector<std::string> Joined(const std::vector<std::vector<std::string>>& blocks) {
    std::vector<std::string> lines;
    for (const auto& block : blocks)
        lines.insert(lines.end(), block.begin(), block.end());
    return lines;
}

} // namespace zora::test

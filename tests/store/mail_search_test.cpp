// The search over the stored mails: its word rules, its fields, the folder
// choice, and the names of the exported files.

#include "core/core_globals.h"
#include "store/body_store.h"
#include "store/mail_moves.h"
#include "store/mail_search.h"
#include "store/message_index.h"
#include "tests/store/store_fixture.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

class MailSearchTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
        OpenMailFileStream();
        File("Inbox\\", 1,
             "Meeting \xC3\xBC"
             "ber Budget",
             "boss@corp.example", {}, "Plain text about salaries\r\n");
        File("Inbox\\", 2, "Holiday", "anna@home.example", {"Budget-2027.xlsx"}, "Nothing here\r\n");
        File("Archive\\", 3, "Old budget", "boss@corp.example", {}, "The secret word is zebra\r\n");
        File("Inbox\\", 4, "Removed budget", "x@y", {}, "zebra\r\n");
        TMailFile gone = test::RecordWithId(test::FolderMail("Inbox\\", 4).Id);
        DeleteStoredMail(gone);
    }
    void File(const std::string& folder, int n, const std::string& subject, const std::string& from,
              std::vector<std::string> attachments, const std::string& body) {
        TMailFile m = test::FolderMail(folder, n);
        m.Subject = subject;
        m.From = from;
        m.Attachments = std::move(attachments);
        AppendToMailStore(m, "Subject: x\r\nContent-Type: text/plain\r\n\r\n" + body);
        AddMailRecord(m, false);
    }
    std::vector<std::string> Found(std::string_view text, const std::string& folder, bool full) {
        std::vector<std::string> subjects;
        for (const TMailFile& m : SearchMails(text, folder, full))
            subjects.push_back(m.Subject);
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
};

TEST_F(MailSearchTest, EveryWordMustOccurInSomeField) {
    struct Case {
        const char* text;
        const char* folder;
        bool full;
        std::vector<std::string> found;
    };
    const std::string meeting = "Meeting \xC3\xBC"
                                "ber Budget";
    const std::vector<Case> table{
        {"budget boss@corp", AllFolders, false, {meeting, "Old budget"}}, // two words, two fields
        {"\xC3\x9C"
         "BER",
         AllFolders,
         false,
         {meeting}},                                             // "ÜBER" against "über"
        {"  budget   ", "Inbox\\", false, {"Holiday", meeting}}, // the attachment name
        {"zebra", AllFolders, false, {}},                        // only in the text
        {"zebra", AllFolders, true, {"Old budget"}},             // never the tombstone
        {"SALARIES meeting", AllFolders, true, {meeting}},       // text and subject
        {"zebra", "Inbox\\", true, {}},
        {"   ", AllFolders, true, {}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + c.folder + (c.full ? " full" : ""));
        EXPECT_EQ(Found(c.text, c.folder, c.full), c.found);
    }
}

TEST(MailSearchWords, SplitAtBlanksAndLowered) {
    EXPECT_EQ(MailSearchWords("  A  b\xC3\x96 "), (std::vector<std::string>{"a", "b\xC3\xB6"}));
    EXPECT_TRUE(MailSearchWords("   ").empty());
}

TEST(ExportNames, NumberedBesideTheChosenName) {
    EXPECT_EQ(ExportFileName("/tmp/mail", 0, ".eml"), "/tmp/mail0.eml");
    EXPECT_EQ(ExportFileName("/tmp/mail.eml", 1, ".eml"), "/tmp/mail1.eml");
    EXPECT_EQ(ExportFileName("/tmp/Mail.EML", 2, ".eml"), "/tmp/Mail2.eml");
    EXPECT_EQ(ExportFileName("/tmp/page.html", 3, ".html"), "/tmp/page3.html");
}

} // namespace
} // namespace zora

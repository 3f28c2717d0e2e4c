// Message files filed into the store: the real corpus (bare LF line ends,
// other charsets), our own files that each show one rule, and files
// imported twice.

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/string_list.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"
#include "transfer/eml_import.h"

#include <filesystem>
#include <set>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Turns a reported attachment failure into a test failure, so a test can't pass while an
// attachment was silently left out. ADD_FAILURE doesn't stop the test.
class NoReport : public AttachmentSaveReport {
public:
    void CouldNotSave(const std::string& text) override { ADD_FAILURE() << text; }
};

class EmlImportTest : public test::StoreTest {
protected:
    // The base class goes first because UserFolder is used right after it. The temp folder must
    // exist before a message is parsed, and the index and the mail file must be open before an
    // import.
    void SetUp() override {
        StoreTest::SetUp();
        std::filesystem::create_directories(UserFolder + "temp");
        LoadMailHeadList();
        OpenMailFileStream();
    }
    // Each call writes its bytes under the same name, in.eml, so a test that imports twice must
    // rely on the store and not on the source file.
    TMailFile Import(const std::string& bytes) {
        profile_.write("in.eml", bytes);
        return ImportEmlFile(profile_.file("in.eml"), "\\Imported\\", report_);
    }
    // The stored copy read back as a message.
    StringList BodyOf(const TMailFile& record) {
        TIdMessage message;
        // Set before parsing, so that attachments unpacked on the way land in the profile's temp
        // folder made in SetUp.
        message.SetAttachmentTempDirectory(UserFolder + "temp");
        ParseStoredMessage(record, message);
        return message.Body;
    }
    NoReport report_;
};

TEST_F(EmlImportTest, TheCorpusComesInAndReadsBack) {
    const auto files = test::CorpusMessageFiles();
    // Without this check an empty or missing corpus would let the loop below pass without testing
    // anything.
    ASSERT_GT(files.size(), 50u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        // Declared outside the macro, since ASSERT_NO_THROW runs its statement in a block of its
        // own and the record is needed afterwards.
        TMailFile filed;
        ASSERT_NO_THROW(filed = ImportEmlFile(file, "\\Imported\\", report_));
        EXPECT_EQ(filed.Folder, "\\Imported\\");
        // An imported file belongs to no account, unlike a downloaded mail, which carries the
        // account's name.
        EXPECT_TRUE(filed.Account.empty());
        EXPECT_FALSE(ReadStoredMessageRaw(filed).empty());
    }
    // Every record reads, all in the folder, none lost to a split line.
    ClearMailHeadList();
    // Loading again after the clearing makes the checks below look at what was written to the
    // index, not at what the imports left in memory.
    LoadMailHeadList();
    const auto records = test::IndexRecords();
    EXPECT_EQ(records.size(), files.size());
    EXPECT_TRUE(MailHeadList.DamagedRanges().empty());
    for (const TMailFile& m : records)
        EXPECT_EQ(m.Folder, "\\Imported\\") << m.Subject;
}

TEST_F(EmlImportTest, TheFileIsReadAsItLies) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> body;
    };
    const std::string head = "From: A <a@x.org>\r\nTo: b@x.org\r\nSubject: s\r\n\r\n";
    std::string lf = head;
    // Each round removes one CR, so the loop ends once no CR LF is left. Only the four line ends
    // of the head are converted here; the table adds a body that already has bare LF.
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;)
        lf.replace(p, 2, "\n");
    // A file is not a POP3 transfer: a lone dot does not end the message, and "..x" keeps both
    // dots. Undoing dot doubling on import would turn it into ".x" and fail the first case.
    const std::vector<Case> table{
        {"a lone dot and a leading dot",
         head + "one\r\n.\r\n..x\r\n.y\r\nend\r\n",
         {"one", ".", "..x", ".y", "end"}},
        {"bare LF", lf + "one\n.\ntwo\n", {"one", ".", "two"}},
        {"no final line break", head + "last", {"last"}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(c.name);
        const TMailFile filed = Import(c.bytes);
        EXPECT_EQ(filed.Subject, "s");
        const StringList body = BodyOf(filed);
        std::vector<std::string> lines;
        for (std::size_t i = 0; i < body.Count(); ++i)
            lines.push_back(body[i]);
        // Empty lines at the end are ignored, so the cases don't depend on how a final line break
        // is kept. Empty lines inside the body would still count.
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        EXPECT_EQ(lines, c.body);
    }
}

TEST_F(EmlImportTest, RecordFieldsFollowTheMessage) {
    const TMailFile filed = Import("From: =?iso-8859-1?q?J=F6rg?= <joerg@x.org>\r\n"
                                   "To: first@x.org, SECOND@X.ORG\r\n"
                                   "Cc: cc@x.org\r\n"
                                   "Subject: =?iso-8859-1?q?=DCber_alles?=\r\n"
                                   "Message-ID: <m1@x.org>\r\n"
                                   "X-Priority: 2\r\n"
                                   "Date: Mon, 21 Dec 2026 10:00:00 +0000\r\n"
                                   "\r\nbody\r\n");
    // The literal is split because a hex escape takes every hex digit that follows: "\x9Cber"
    // would swallow the "be". In "\xB6rg" below, the r ends the escape by itself.
    EXPECT_EQ(filed.Subject, "\xC3\x9C"
                             "ber alles");
    EXPECT_EQ(filed.From, "\"J\xC3\xB6rg\" <joerg@x.org>");
    EXPECT_EQ(filed.ToAddress, "first@x.org");
    // As with downloaded mail, the second To address goes behind the Cc address, in lower case.
    EXPECT_EQ(filed.Cc, "cc@x.org; second@x.org; ");
    // X-Priority 2 is stored as 4, on the same reversed scale on which 1 becomes 5.
    EXPECT_EQ(filed.Priority, 4);
    EXPECT_TRUE(filed.Id.ends_with("-<m1@x.org>")) << filed.Id;
    EXPECT_TRUE(filed.ServerUid.empty());
    {
        // AddressList is shared with other threads and is read under UnreadLock. The inner block
        // releases the lock before the next import runs. The sender is looked up by bare address,
        // without the display name.
        LockGuard lock(UnreadLock);
        EXPECT_GE(AddressList.IndexOf("joerg@x.org"), 0);
    }
    // The returned record must match the one in the index under the same Id, so a field changed
    // after the record was added would show up here.
    EXPECT_EQ(test::Describe(test::RecordWithId(filed.Id)), test::Describe(filed));

    // No date: dated now; no Message-ID: the Id ends in "-".
    const TMailFile bare = Import("From: a@x.org\r\nSubject: bare\r\n\r\nx\r\n");
    EXPECT_GT(bare.Date, 46000);
    EXPECT_TRUE(bare.Id.ends_with("-")) << bare.Id;
}

TEST_F(EmlImportTest, ALineBreakInAnAttachmentNameDoesNotSplitTheIndex) {
    // The name holds =0D=0A in an encoded word, so the break only appears on decoding. Written as
    // it is, it would cut the index entry in two.
    const TMailFile filed =
        Import("From: a@x.org\r\nSubject: names\r\nMIME-Version: 1.0\r\n"
               "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
               "--b\r\nContent-Type: text/plain\r\n\r\ntext\r\n"
               "--b\r\nContent-Type: application/pdf\r\n"
               "Content-Disposition: attachment; filename=\"=?utf-8?q?a=0D=0Ab.pdf?=\"\r\n"
               "Content-Transfer-Encoding: base64\r\n\r\nAAAA\r\n"
               "--b--\r\n");
    ASSERT_EQ(filed.Attachments.size(), 1u);
    EXPECT_EQ(filed.Attachments[0].find_first_of("\r\n"), std::string::npos) << filed.Attachments[0];
    // A second mail is filed behind the first, so damage that spills over into a neighbouring
    // record is noticed as well.
    Import("From: c@x.org\r\nSubject: after\r\n\r\nx\r\n");
    ClearMailHeadList();
    LoadMailHeadList();
    EXPECT_TRUE(MailHeadList.DamagedRanges().empty());
    const auto records = test::IndexRecords();
    ASSERT_EQ(records.size(), 2u);
    // The mail imported last comes first in the list, so the one with the attachment is at index
    // 1.
    EXPECT_EQ(records[0].Subject, "after");
    EXPECT_EQ(records[1].Attachments, filed.Attachments);
}

TEST_F(EmlImportTest, ImportingTwiceFilesTwoMails) {
    const std::string bytes = "From: a@x.org\r\nSubject: twice\r\nMessage-ID: <t@x>\r\n\r\nx\r\n";
    const TMailFile first = Import(bytes), second = Import(bytes);
    // Both copies have the same Message-ID, so the part of the Id in front of it must differ.
    // Importing doesn't look for duplicates: two records are kept, each with its own stored text.
    EXPECT_NE(first.Id, second.Id);
    EXPECT_EQ(test::IndexRecords().size(), 2u);
    EXPECT_EQ(ReadStoredMessageRaw(first), ReadStoredMessageRaw(second));
}

TEST_F(EmlImportTest, AFileThatCannotBeReadFilesNothing) {
    // Any exception will do; what matters is the next check, that no record is left behind by the
    // failed import.
    EXPECT_ANY_THROW(ImportEmlFile(profile_.file("missing.eml"), "\\Imported\\", report_));
    EXPECT_TRUE(test::IndexRecords().empty());
}

} // namespace
} // namespace zora

namespace zora {
namespace {

TEST_F(EmlImportTest, ExportThenImportGivesTheSameRecords) {
    // The body has a line with a lone dot and one that starts with two dots, the lines that would
    // change if storing and exporting didn't treat leading dots alike.
    const std::string bytes =
        "From: \"A\" <a@x.org>\r\nTo: b@x.org, c@x.org\r\nCc: d@x.org\r\n"
        "Subject: round\r\nMessage-ID: <r@x>\r\nDate: Tue, 1 Dec 2026 08:00:00 +0000\r\n"
        "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
        "--b\r\nContent-Type: text/plain\r\n\r\n.\r\n..two dots\r\n"
        "--b\r\nContent-Type: text/plain; name=\"n.txt\"\r\n"
        "Content-Disposition: attachment; filename=\"n.txt\"\r\n\r\nnote\r\n--b--\r\n";
    const TMailFile first = Import(bytes);
    const std::string eml = StoredMailAsEml(first);
    // The message itself ends in "--b--", so a final line with only a dot could come from nowhere
    // but the stored form.
    EXPECT_FALSE(eml.ends_with(".\r\n")) << "the export still has the stored end line";
    TMailFile again = Import(eml);
    EXPECT_NE(again.Id, first.Id);
    // Every import draws a new Id, so it is made equal before the comparison, after the check that
    // it did differ.
    again.Id = first.Id;
    TMailFile expected = first;
    // The writer draws a new boundary each time: the sizes may differ.
    for (TMailFile* m : {&expected, &again}) {
        // Positions are cleared too, as the second copy lies at another place in the store. All
        // other fields that Describe shows must survive the round trip.
        m->StartPos = m->EndPos = m->ViewStartPos = m->FullBlocks = m->ViewFullBlocks = 0;
        m->LastBlockLen = m->ViewLastBlockLen = 0;
    }
    EXPECT_EQ(test::Describe(again), test::Describe(expected));
}

} // namespace
} // namespace zora

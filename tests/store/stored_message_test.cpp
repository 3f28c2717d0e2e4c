// Messages filed through the message writer and read back as message objects.

#include "core/core_globals.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/stored_message.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"

#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

const std::string Header = "From: Ann <ann@example.org>\r\n"
                           "To: bob@example.org\r\n"
                           "Subject: Report\r\n"
                           "Date: Tue, 01 Dec 2026 10:00:00 +0000\r\n"
                           "Message-ID: <r1@example.org>\r\n"
                           "MIME-Version: 1.0\r\n";

const std::string PlainMail = Header + "Content-Type: text/plain; charset=utf-8\r\n"
                                       "Content-Transfer-Encoding: 8bit\r\n"
                                       "\r\n"
                                       "Gr\xC3\xBC\xC3\x9F"
                                       "e\r\n"
                                       "second line\r\n";

const std::string PdfMail = Header + "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                                     "\r\n"
                                     "--b1\r\n"
                                     "Content-Type: text/plain; charset=us-ascii\r\n"
                                     "\r\n"
                                     "See the report.\r\n"
                                     "--b1\r\n"
                                     "Content-Type: application/pdf; name=\"report.pdf\"\r\n"
                                     "Content-Transfer-Encoding: base64\r\n"
                                     "Content-Disposition: attachment; filename=\"report.pdf\"\r\n"
                                     "\r\n"
                                     "JVBERi0xLjQKJcfsj6IKMSAwIG9iago8PC9UeXBlL0NhdGFsb2c+PgplbmRvYmoK\r\n"
                                     "--b1--\r\n";

// The PDF stands before a container whose parts the display copy keeps.
const std::string NestedMail = Header + "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                                        "\r\n"
                                        "--b1\r\n"
                                        "Content-Type: application/pdf; name=\"a.pdf\"\r\n"
                                        "Content-Transfer-Encoding: base64\r\n"
                                        "\r\n"
                                        "JVBERi0xLjQK\r\n"
                                        "--b1\r\n"
                                        "Content-Type: multipart/related; boundary=\"b2\"\r\n"
                                        "\r\n"
                                        "--b2\r\n"
                                        "Content-Type: text/html; charset=us-ascii\r\n"
                                        "\r\n"
                                        "<p><img src=\"cid:logo@x\"></p>\r\n"
                                        "--b2\r\n"
                                        "Content-Type: image/gif; name=\"logo.gif\"\r\n"
                                        "Content-Transfer-Encoding: base64\r\n"
                                        "Content-ID: <logo@x>\r\n"
                                        "\r\n"
                                        "R0lGODlhAQABAAAAACw=\r\n"
                                        "--b2--\r\n"
                                        "--b1--\r\n";

const std::string InlineGifMail = Header + "Content-Type: multipart/mixed; boundary=\"b1\"\r\n"
                                           "\r\n"
                                           "--b1\r\n"
                                           "Content-Type: text/plain\r\n"
                                           "\r\n"
                                           "A picture.\r\n"
                                           "--b1\r\n"
                                           "Content-Type: image/gif; name=\"Picture.GIF\"\r\n"
                                           "Content-Transfer-Encoding: base64\r\n"
                                           "Content-Disposition: inline; filename=\"Picture.GIF\"\r\n"
                                           "\r\n"
                                           "R0lGODlhAQABAAAAACw=\r\n"
                                           "--b1--\r\n";

class StoredMessageTest : public test::StoreTest {
protected:
    void SetUp() override {
        test::StoreTest::SetUp();
        OpenMailFileStream();
    }

public:
    // The mail as the program holds it after reading it.
    std::unique_ptr<TIdMessage> Parsed(const std::string& text) const {
        auto message = std::make_unique<TIdMessage>();
        message->SetAttachmentTempDirectory(UserFolder + "temp");
        std::istringstream in(text);
        message->LoadFromStream(in);
        return message;
    }
    std::unique_ptr<TIdMessage> ParsedFile(const std::string& path) const {
        auto message = std::make_unique<TIdMessage>();
        message->SetAttachmentTempDirectory(UserFolder + "temp");
        message->LoadFromFile(path);
        return message;
    }
};

std::string Written(TIdMessage& message) {
    std::ostringstream out;
    message.SaveToStream(out);
    return std::move(out).str();
}

// The file names of the attachment parts, in part order.
std::vector<std::string> AttachmentNames(const TIdMessage& message) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < message.MessageParts.Count(); ++i)
        if (const auto* a = dynamic_cast<const TIdAttachment*>(&message.MessageParts[i]))
            names.push_back(a->FileName);
    return names;
}

// Stores the mail with StoreMessageRecord, checks that the full copy is the
// mail as written and that the loaded message writes it again byte for byte;
// returns the record. (Nested boundaries differ from one writing to the next.)
TMailFile StoreAndCheckRoundTrip(std::unique_ptr<TIdMessage> message, const StoredMessageTest& test) {
    const std::string subject = message->Subject;
    const std::vector<std::string> names = AttachmentNames(*message);
    TMailFile record;
    StoreMessageRecord(record, *message);
    const std::string raw = ReadStoredMessageRaw(record);
    EXPECT_TRUE(raw.ends_with("\r\n.\r\n"));
    auto reread = test.Parsed(raw);
    EXPECT_EQ(reread->Subject, subject);
    EXPECT_EQ(AttachmentNames(*reread), names);

    std::unique_ptr<TIdMessage> loaded = LoadStoredMessage(record);
    EXPECT_TRUE(loaded->NoEncode && loaded->NoDecode);
    EXPECT_EQ(loaded->AttachmentTempDirectory(), UserFolder + "temp");
    EXPECT_EQ(Written(*loaded), raw);
    return record;
}

TEST_F(StoredMessageTest, AStoredMessageLoadsBackAndWritesBackByteForByte) {
    for (const std::string key : {"", "pa\xC3\x9F"}) {
        UseKey(key);
        for (const std::string* text : {&PlainMail, &PdfMail, &NestedMail}) {
            SCOPED_TRACE("key \"" + key + "\", mail " + text->substr(text->find("Content-Type"), 40));
            StoreAndCheckRoundTrip(Parsed(*text), *this);
        }
    }
}

TEST_F(StoredMessageTest, TheDisplayCopyLeavesOutWhatAViewCannotShow) {
    struct Case {
        const char* name;
        const std::string* text;
        std::vector<std::string> fullNames;
        std::vector<std::string> displayNames; // those the display copy keeps
        bool displayCopy;
    };
    const std::vector<Case> cases{
        {"Plain", &PlainMail, {}, {}, false},
        {"Pdf", &PdfMail, {"report.pdf"}, {}, true},
        {"PdfBeforeRelatedPicture", &NestedMail, {"a.pdf", "logo.gif"}, {"logo.gif"}, true},
        {"InlineGifInCapitals", &InlineGifMail, {"Picture.GIF"}, {"Picture.GIF"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = Parsed(*c.text);
        TMailFile record;
        StoreMessageRecord(record, *message);
        EXPECT_EQ(AttachmentNames(*Parsed(ReadFromMailStore(record))), c.fullNames);
        if (!c.displayCopy) {
            EXPECT_EQ(record.ViewStartPos, record.StartPos);
            EXPECT_EQ(MailFileStream.Size(), record.EndPos);
            continue;
        }
        EXPECT_EQ(record.ViewStartPos, record.EndPos);
        auto shown = Parsed(ReadDisplayCopy(record));
        EXPECT_EQ(AttachmentNames(*shown), c.displayNames);
        EXPECT_EQ(shown->Subject, ""); // the header fields are cleared
    }
}

// Most mail programs write a preamble before the first part: with the
// attachment gone, the copy is the one text part alone, as without it.
TEST_F(StoredMessageTest, TheDisplayCopyOfAMailWithAPreambleIsItsTextPart) {
    std::string withPreamble = PdfMail;
    withPreamble.insert(withPreamble.find("--b1\r\n"), "This is a multi-part message in MIME format.\r\n");
    for (const std::string* text : std::initializer_list<const std::string*>{&PdfMail, &withPreamble}) {
        SCOPED_TRACE(text == &PdfMail ? "without a preamble" : "with a preamble");
        TMailFile record;
        StoreMessageRecord(record, *Parsed(*text));
        const std::string copy = ReadDisplayCopy(record);
        EXPECT_EQ(copy.find("boundary"), std::string::npos) << copy;
        EXPECT_EQ(copy.find("multi-part message"), std::string::npos) << copy;
        auto shown = Parsed(copy);
        EXPECT_EQ(shown->ContentType, "text/plain") << copy;
        EXPECT_TRUE(shown->Body.Text().starts_with("See the report.\r\n")) << copy;
        EXPECT_EQ(shown->MessageParts.Count(), 0u) << copy;
    }
}

// Removing the PDF moves the container up: its parts must still stand in it.
TEST_F(StoredMessageTest, TheDisplayCopyKeepsTheStructureBehindARemovedPart) {
    auto message = Parsed(NestedMail);
    TMailFile record;
    StoreMessageRecord(record, *message);
    auto shown = Parsed(ReadDisplayCopy(record));
    ASSERT_EQ(shown->MessageParts.Count(), 3u);
    EXPECT_EQ(shown->MessageParts[0].ResolveContentType(shown->MessageParts[0].ContentType()),
              "multipart/related");
    EXPECT_EQ(shown->MessageParts[1].ContentType(), "text/html");
    EXPECT_EQ(shown->MessageParts[1].ParentPart, 0);
    EXPECT_EQ(shown->MessageParts[2].ParentPart, 0);
    EXPECT_EQ(shown->MessageParts[2].ContentID(), "<logo@x>");
}

// Lines that begin with "." are stored stuffed, as the writer writes them;
// the loaded message holds them as the mail has them.
TEST_F(StoredMessageTest, DotLinesLoadAsTheMailHasThem) {
    auto message = Parsed(PlainMail);
    message->Body.Clear();
    for (const char* line : {".", "..x", ".y", "z"})
        message->Body.Add(line);
    TMailFile record;
    StoreMessageRecord(record, *message);
    const std::string raw = ReadStoredMessageRaw(record);
    EXPECT_NE(raw.find("\r\n\r\n..\r\n...x\r\n..y\r\nz\r\n"), std::string::npos) << raw;
    std::unique_ptr<TIdMessage> loaded = LoadStoredMessage(record);
    ASSERT_GE(loaded->Body.Count(), 4u);
    EXPECT_EQ(loaded->Body[0], ".");
    EXPECT_EQ(loaded->Body[1], "..x");
    EXPECT_EQ(loaded->Body[2], ".y");
    EXPECT_EQ(loaded->Body[3], "z");
}

TEST_F(StoredMessageTest, ADamagedRecordGetsTheStoresErrorAndHarmsNothing) {
    const TMailFile good = StoreAndCheckRoundTrip(Parsed(PlainMail), *this);
    TMailFile pastTheEnd = good;
    pastTheEnd.StartPos = good.EndPos + 10;
    TMailFile shifted = good;
    shifted.StartPos += 3;
    TMailFile longer = good;
    longer.FullBlocks += 1;
    for (const TMailFile* bad : {&pastTheEnd, &shifted, &longer}) {
        EXPECT_THROW(LoadStoredMessage(*bad), StoreError);
        EXPECT_THROW(ReadStoredMessageRaw(*bad), StoreError);
        TIdMessage message;
        EXPECT_THROW(ParseStoredMessage(*bad, message), StoreError);
    }
    EXPECT_EQ(Written(*LoadStoredMessage(good)), ReadStoredMessageRaw(good));
}

TEST_F(StoredMessageTest, CorpusMessagesRoundTripThroughTheStore) {
    UseKey("corpus");
    for (const char* name :
         {"mime4j/simple-attachment.msg", "mime4j/qp-body.msg", "mime4j/russian-headers.msg",
          "mime4j/base64encoded-rfc822message-nested.msg", "mime4j/multipartnestedemptyparts.msg",
          "mime4j/basic-plain-very-long-lines.msg", "cpython/msg_07.txt", "cpython/msg_45.txt"}) {
        SCOPED_TRACE(name);
        StoreAndCheckRoundTrip(ParsedFile(test::CorporaDir() + "/mime/" + name), *this);
    }
}

} // namespace
} // namespace zora

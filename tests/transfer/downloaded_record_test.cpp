// The index record of a downloaded message, from small messages that each
// show one rule.
#include "core/day_count.h"
#include "tests/transfer/retrieved_mail.h"
#include "transfer/downloaded_record.h"

#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Sends raw text down the download path: parse, fill the record for the home account with the
// fixed uid "uid-7", then list the attachments. ListAttachments comes second because it adds to
// the record already filled. Its return value tells whether a part name had to be changed; callers
// that don't need that leave renamed null.
TMailFile Filed(const std::string& raw, bool* renamed = nullptr) {
    std::istringstream in(raw);
    TIdMessage message;
    message.LoadFromStream(in);
    TMailFile record;
    FillDownloadedRecord(record, message, ReadDownloadedTexts(message), test::HomeAccount(), "uid-7");
    const bool changed = ListAttachments(record, message);
    if (renamed != nullptr) *renamed = changed;
    return record;
}

TEST(DownloadedRecord, FieldsComeFromTheMessageAndTheAccount) {
    const TMailFile record = Filed("From: =?utf-8?q?J=C3=B6rg?= <joerg@example.com>\r\n"
                                   "To: First@Example.com, Second@Example.com\r\n"
                                   "Cc: me@example.org, Carol <carol@example.com>\r\n"
                                   "Subject: =?iso-8859-1?q?gr=FC=DFe?=\r\n"
                                   "Message-ID: <abc@example.com>\r\n"
                                   "X-Priority: 1\r\n"
                                   "Date: Mon, 21 Dec 2026 10:00:00 +0000\r\n"
                                   "\r\nbody\r\n");
    // The header carries =FC and =DF in iso-8859-1; the record holds them as UTF-8, so these
    // literals rely on the source being UTF-8.
    EXPECT_EQ(record.Subject, "grüße");
    EXPECT_EQ(record.From, "\"Jörg\" <joerg@example.com>");
    EXPECT_EQ(record.ToAddress, "first@example.com");
    EXPECT_EQ(record.Cc, "carol@example.com; second@example.com; ");
    EXPECT_EQ(record.Account, "Home");
    EXPECT_EQ(record.Folder, "\\Inbox\\");
    EXPECT_EQ(record.ServerUid, "uid-7");
    EXPECT_EQ(record.SyncState, 1);
    // The scale is turned round: X-Priority 1 is stored as 5, and mail without the header gets 3,
    // as a later test shows.
    EXPECT_EQ(record.Priority, 5);
    // The Message-ID is only the tail of the Id. The next check makes sure that something stands
    // before it, so the Id is not the bare Message-ID.
    EXPECT_TRUE(record.Id.ends_with("<abc@example.com>")) << record.Id;
    EXPECT_NE(record.Id, "<abc@example.com>");
    EXPECT_GT(record.Date, 0);
}

TEST(DownloadedRecord, MailWithoutAReadableDateIsDatedAtItsFiling) {
    const struct {
        const char* what;
        const char* dateLine;
    } cases[] = {
        {"no Date header", ""},
        {"an empty Date", "Date: \r\n"},
        {"a garbage Date", "Date: sometime last week\r\n"},
    };
    for (const auto& c : cases) {
        // The clock is read before and after filing, so the record's date must fall between the
        // two readings. This needs no fixed clock and no tolerance.
        const double before = NowDayCount();
        const TMailFile record =
            Filed(std::string("From: a@example.com\r\nSubject: s\r\n") + c.dateLine + "\r\nbody\r\n");
        EXPECT_GE(record.Date, before) << c.what;
        EXPECT_LE(record.Date, NowDayCount()) << c.what;
    }
}

TEST(DownloadedRecord, MailWithoutToGoesToTheAccountsOwnAddress) {
    const TMailFile record = Filed("From: a@example.com\r\nSubject: s\r\n\r\nbody\r\n");
    EXPECT_EQ(record.ToAddress, "me@example.org");
    EXPECT_EQ(record.Priority, 3);
}

TEST(DownloadedRecord, LineBreaksInTheSubjectAreBlanked) {
    // The breaks are written as =0A and =0D, so header parsing sees one line and they only appear
    // on decoding. Each becomes one blank: "a", LF, "b", CR, "c" gives "a b c".
    const TMailFile record = Filed("From: a@example.com\r\nSubject: =?utf-8?q?a=0Ab=0Dc?=\r\n\r\nbody\r\n");
    EXPECT_EQ(record.Subject, "a b c");
}

// Puts the given parts behind a plain text part "hello". The closing boundary follows directly, so
// parts must be empty or end in a line break, and each part must bring its own "--b" line.
std::string Multipart(const std::string& parts) {
    return "From: a@example.com\r\nSubject: s\r\nMIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
           "--b\r\nContent-Type: text/plain\r\n\r\nhello\r\n" +
           parts + "--b--\r\n";
}

std::string Part(const std::string& type, const std::string& disposition) {
    return "--b\r\nContent-Type: " + type + "\r\nContent-Disposition: " + disposition + "\r\n\r\ncontent\r\n";
}

TEST(DownloadedRecord, AttachmentsAreListedInPartOrder) {
    // The "hello" part has index 0, so the part under test has index 1; hence message1.eml,
    // logo1.gif and image1.jpeg. A forwarded message gets its name without counting as renamed,
    // while a picture that lacks a name or an extension does count.
    const struct {
        const char* what;
        std::string parts;
        std::vector<std::string> listed;
        bool renamed;
    } cases[] = {
        {"an inline html file is the body", Part("text/html", "inline; filename=\"page.html\""), {}, false},
        {"the same file attached is listed",
         Part("text/html", "attachment; filename=\"page.html\""),
         {"page.html"},
         false},
        {"a forwarded message is named by its part index",
         "--b\r\nContent-Type: message/rfc822\r\n\r\nFrom: x@example.com\r\nSubject: inner\r\n\r\ninner\r\n",
         {"message1.eml"},
         false},
        {"a picture without extension is renamed",
         Part("image/gif", "attachment; filename=\"logo\""),
         {"logo1.gif"},
         true},
        {"a part without a name gets one", Part("image/jpeg", "attachment"), {"image1.jpeg"}, true},
        {"two files keep their order",
         Part("image/png", "attachment; filename=\"a.png\"") +
             Part("application/zip", "attachment; filename=\"b.zip\""),
         {"a.png", "b.zip"},
         false},
    };
    for (const auto& c : cases) {
        bool renamed = false;
        const TMailFile record = Filed(Multipart(c.parts), &renamed);
        EXPECT_EQ(record.Attachments, c.listed) << c.what;
        // The count is a field of its own in the record, so it is checked against the list and
        // must be 0 when nothing is listed.
        EXPECT_EQ(record.AttachmentCount, static_cast<std::int64_t>(c.listed.size())) << c.what;
        EXPECT_EQ(renamed, c.renamed) << c.what;
    }
}

} // namespace
} // namespace zora

#include "core/attachment_zip.h"
#include "core/core_globals.h"
#include "core/message_tables.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/stored_attachments.h"
#include "tests/store/store_fixture.h"
#include "tests/support/zip_fixture.h"

#include <algorithm>
#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

struct RecordingReport final : AttachmentSaveReport {
    void CouldNotSave(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// Attachment parts whose content lives in files of the profile's "content" folder.
class StoredAttachmentsTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        BuildMessageTable();
    }

    TIdAttachmentFile& Part(const std::string& fileName, const std::string& content,
                            const std::string& contentType = "application/octet-stream") {
        const std::string path = profile_.file("content/" + std::to_string(message_.MessageParts.Count()));
        profile_.write("content/" + std::to_string(message_.MessageParts.Count()), content);
        TIdAttachmentFile& part = message_.MessageParts.Add<TIdAttachmentFile>(path);
        part.FileName = fileName;
        part.SetContentType(contentType);
        return part;
    }
    std::string Folder() const { return profile_.file("Attachments/"); }

    TIdMessage message_;
    RecordingReport report_;
};

TEST(MimeTypeToExtension, ListsEveryPartUnderAName) {
    const struct {
        std::string fileName;
        std::string contentType;
        int index;
        std::string expected;
    } cases[] = {
        {"", "image/jpeg", 3, "image3.jpeg"},
        {"photo", "image/gif", 2, "photo2.gif"},
        {"photo.png", "image/gif", 2, "photo.png"},
        {"", "message/rfc822", 3, "message3.eml"},
        {"forwarded", "message/rfc822", 1, "forwarded1.eml"},
        {"", "application/pdf", 1, "unknown1.dat"},
        {"report", "application/pdf", 4, "report"},
        {"", "message/x-image/bmp", 5, "image5.bmp"}, // the last matching test wins
        {"", "IMAGE/JPEG", 1, "unknown1.dat"},        // the tests keep their case
        {"a\r\nb.txt", "text/plain", 0, "a  b.txt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MimeTypeToExtension(c.fileName, c.contentType, c.index), c.expected)
            << c.fileName << " " << c.contentType;
    }
}

TEST_F(StoredAttachmentsTest, SavesUnderUniqueNames) {
    TIdAttachmentFile& part = Part("a.pdf", "%PDF-1.4 body");
    for (const char* expected : {"a.pdf", "a0.pdf", "a1.pdf"}) {
        EXPECT_EQ(SaveAttachmentPart(part, Folder(), false, report_), Folder() + expected);
        EXPECT_EQ(profile_.read(std::string("Attachments/") + expected), "%PDF-1.4 body");
    }
    EXPECT_EQ(SaveAttachmentPartAs(part, Folder(), "Other name.pdf", false, report_),
              Folder() + "Other name.pdf");
    EXPECT_TRUE(report_.texts.empty());
}

TEST_F(StoredAttachmentsTest, NamesFromMailStayInsideTheFolder) {
    const struct {
        std::string name;
        std::string contentType;
        std::string saved;
    } cases[] = {
        {"", "message/rfc822", "message.eml"},
        {"", "application/pdf", "unknown.dat"},
        {"a/b.pdf", "application/pdf", "a_b.pdf"},
        {"../../evil.sh", "text/plain", ".._.._evil.sh"},
        {"..\\..\\evil.bat", "text/plain", "evil.bat"},
        {"C:\\Users\\ann\\invoice.pdf", "application/pdf", "invoice.pdf"},
        {std::string("nul\0byte.txt", 12), "text/plain", "nulbyte.txt"},
        {"..", "text/plain", "unknown0.dat"}, // unknown.dat is taken by now
        {"....", "text/plain", "unknown1.dat"},
    };
    for (const auto& c : cases) {
        TIdAttachmentFile& part = Part(c.name, "content of " + c.saved, c.contentType);
        EXPECT_EQ(SaveAttachmentPart(part, Folder(), false, report_), Folder() + c.saved) << c.name;
        EXPECT_EQ(profile_.read("Attachments/" + c.saved), "content of " + c.saved);
    }
    EXPECT_EQ(test::FolderEntries(profile_.path()), (std::vector<std::string>{"Attachments", "content"}));
}

TEST_F(StoredAttachmentsTest, ANameTheFileSystemRefusesKeepsOnlyItsExtension) {
    const std::string longName = std::string(300, 'x') + ".pdf";
    TIdAttachmentFile& part = Part(longName, "long");
    EXPECT_EQ(SaveAttachmentPart(part, Folder(), false, report_), Folder() + "0.pdf");
    EXPECT_EQ(SaveAttachmentPart(part, Folder(), false, report_), Folder() + "1.pdf");
    EXPECT_EQ(profile_.read("Attachments/1.pdf"), "long");
    EXPECT_TRUE(report_.texts.empty());
}

TEST_F(StoredAttachmentsTest, AFailureIsReportedAndGivesNoPath) {
    profile_.write("not-a-folder", "x");
    TIdAttachmentFile& part = Part("a.pdf", "content");
    EXPECT_EQ(SaveAttachmentPart(part, profile_.file("not-a-folder/sub/"), false, report_), "");
    ASSERT_EQ(report_.texts.size(), 1u);
    EXPECT_EQ(report_.texts[0], "Could not save " + profile_.file("not-a-folder/sub/0.pdf"));

    // The content file of a blocked attachment is gone: nothing is written.
    TIdAttachmentFile& blocked = Part("b.pdf", "content");
    fs::remove(blocked.StoredPathName);
    EXPECT_EQ(SaveAttachmentPart(blocked, Folder(), false, report_), "");
    EXPECT_EQ(report_.texts.size(), 2u);
    EXPECT_TRUE(test::FolderEntries(Folder()).empty());
}

TEST_F(StoredAttachmentsTest, TwoThreadsNeverTakeTheSameName) {
    TIdMessage other;
    profile_.write("content/shared", std::string(100000, 'i'));
    TIdAttachmentFile& first = message_.MessageParts.Add<TIdAttachmentFile>(profile_.file("content/shared"));
    TIdAttachmentFile& second = other.MessageParts.Add<TIdAttachmentFile>(profile_.file("content/shared"));
    std::vector<std::string> pathsA, pathsB;
    RecordingReport reportB;
    auto save = [this](TIdAttachmentFile& part, std::vector<std::string>& paths, RecordingReport& report) {
        for (int i = 0; i < 40; ++i)
            paths.push_back(SaveAttachmentPartAs(part, Folder(), "invoice.pdf", false, report));
    };
    fs::create_directories(Folder());
    std::thread a(save, std::ref(first), std::ref(pathsA), std::ref(report_));
    std::thread b(save, std::ref(second), std::ref(pathsB), std::ref(reportB));
    a.join();
    b.join();
    std::vector<std::string> all = pathsA;
    all.insert(all.end(), pathsB.begin(), pathsB.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::unique(all.begin(), all.end()), all.end());
    EXPECT_EQ(test::FolderEntries(Folder()).size(), 80u);
    for (const std::string& path : all)
        EXPECT_EQ(fs::file_size(path), 100000u) << path;
}

TEST_F(StoredAttachmentsTest, UnpacksZipAttachmentsIntoTheFolder) {
    const std::string zip = test::ZipBuilder()
                                .Add("a.txt", "alpha")
                                .Add("../b.txt", "beta")
                                .Add("ZoraMail_Attachments.zip", "inner")
                                .Bytes();
    TIdAttachmentFile& part = Part("Files.ZIP", zip, "application/zip");
    profile_.write("Attachments/a.txt", "older a");
    profile_.write("temp/ZoraMail_Attachments.zip", "an outgoing archive");

    EXPECT_EQ(SaveAttachmentPart(part, Folder(), true, report_), "");
    EXPECT_EQ(SaveAttachmentPart(part, Folder(), true, report_), ""); // the same zip again
    EXPECT_EQ(test::FolderEntries(Folder()),
              (std::vector<std::string>{"ZoraMail_Attachments.zip", "ZoraMail_Attachments0.zip", "a.txt",
                                        "a0.txt", "a1.txt", "b.txt", "b0.txt"}));
    EXPECT_EQ(profile_.read("Attachments/a.txt"), "older a");
    EXPECT_EQ(profile_.read("Attachments/a1.txt"), "alpha");
    // The zips stay in temp; their entries replaced nothing there.
    EXPECT_EQ(test::FolderEntries(profile_.file("temp")),
              (std::vector<std::string>{"Files.ZIP", "Files0.ZIP", "ZoraMail_Attachments.zip"}));
    EXPECT_EQ(profile_.read("temp/ZoraMail_Attachments.zip"), "an outgoing archive");

    // Without unzipping the archive is saved as it is.
    EXPECT_EQ(SaveAttachmentPart(part, Folder(), false, report_), Folder() + "Files.ZIP");
    EXPECT_EQ(profile_.read("Attachments/Files.ZIP"), zip);
    EXPECT_TRUE(report_.texts.empty());
}

TEST_F(StoredAttachmentsTest, AZipBombIsRefused) {
    test::ZipBuilder().AddZeros("zeros.bin", 1024ull * 1024 * 1024).Write(profile_.file("bomb.zip"));
    TIdAttachmentFile& part = Part("bomb.zip", profile_.read("bomb.zip"), "application/zip");
    EXPECT_THROW(SaveAttachmentPart(part, Folder(), true, report_), ZipError);
    EXPECT_FALSE(fs::exists(Folder() + "zeros.bin"));
    EXPECT_EQ(test::FolderEntries(profile_.file("temp")), (std::vector<std::string>{"bomb.zip"}));
}

// What the sending side zips, the receiving side unpacks to the same bytes.
TEST_F(StoredAttachmentsTest, ZippedAttachmentsComeBackByteForByte) {
    std::string binary;
    for (int i = 0; i < 70000; ++i)
        binary += static_cast<char>((i * 31) & 0xFF);
    const std::vector<std::pair<std::string, std::string>> files = {{"binary.bin", binary},
                                                                    {"empty.txt", ""},
                                                                    {"Gr\xC3\xBC\xC3\x9F"
                                                                     "e.txt",
                                                                     "utf-8 name"}};
    StringList attachments;
    for (const auto& [name, data] : files) {
        profile_.write("outgoing/" + name, data);
        attachments.Add(profile_.file("outgoing/" + name));
    }
    const std::string archive = GetAttachmentZipName();
    ZipAttachments(archive, attachments, StringList());
    ASSERT_EQ(attachments.Lines(), std::vector<std::string>{archive});

    TIdAttachmentFile& part =
        Part("ZoraMail_Attachments.zip", profile_.read("temp/ZoraMail_Attachments.zip"));
    SaveAttachmentPart(part, Folder(), true, report_);
    for (const auto& [name, data] : files)
        EXPECT_EQ(profile_.read("Attachments/" + name), data) << name;
    EXPECT_EQ(test::FolderEntries(Folder()).size(), files.size());
}

TEST_F(StoredAttachmentsTest, CopiesFilesUnderUniqueNames) {
    profile_.write("from/x.txt", "x");
    profile_.write("Attachments/x.txt", "already there");
    StringList files({profile_.file("from/x.txt"), profile_.file("from/missing.txt")});
    CopyFilesToFolder(files, Folder(), report_);
    EXPECT_EQ(files.Lines(),
              (std::vector<std::string>{Folder() + "x0.txt", profile_.file("from/missing.txt")}));
    EXPECT_EQ(profile_.read("Attachments/x0.txt"), "x");
    EXPECT_EQ(report_.texts, std::vector<std::string>{"Could not save " + Folder() + "missing.txt"});
    EXPECT_EQ(test::FolderEntries(Folder()), (std::vector<std::string>{"x.txt", "x0.txt"}));
}

const std::string kJpegStart("\xFF\xD8\xFF\xE0\x00\x10", 6);

// A received mail in the store: a text, an attachment whose name came as an
// encoded word, a picture without a name, a forwarded mail and two
// attachments of the same name.
class StoredMailTest : public StoredAttachmentsTest {
protected:
    void SetUp() override {
        StoredAttachmentsTest::SetUp();
        OpenMailFileStream();
        const char* lines[] = {"From: \"Ann\" <ann@example.org>",
                               "Subject: =?utf-8?q?Gr=C3=BC=C3=9Fe?=",
                               "MIME-Version: 1.0",
                               "Content-Type: multipart/mixed; boundary=\"XX\"",
                               "",
                               "--XX",
                               "Content-Type: text/plain; charset=utf-8",
                               "",
                               "Hello",
                               "--XX",
                               "Content-Type: application/pdf; name=\"=?utf-8?q?Pr=C3=BCfung?=.pdf\"",
                               "Content-Transfer-Encoding: base64",
                               "Content-Disposition: attachment; filename=\"=?utf-8?q?Pr=C3=BCfung?=.pdf\"",
                               "",
                               "JVBERi0xLjQK",
                               "--XX",
                               "Content-Type: image/jpeg",
                               "Content-Transfer-Encoding: base64",
                               "",
                               "/9j/4AAQ",
                               "--XX",
                               "Content-Type: message/rfc822",
                               "",
                               "Subject: inner",
                               "",
                               "inner body",
                               "--XX",
                               "Content-Type: application/octet-stream; name=\"a.pdf\"",
                               "Content-Transfer-Encoding: base64",
                               "",
                               "QUFB",
                               "--XX",
                               "Content-Type: application/octet-stream; name=\"a.pdf\"",
                               "Content-Transfer-Encoding: base64",
                               "",
                               "QkJC",
                               "--XX--",
                               "."};
        std::string text;
        for (const char* line : lines)
            text += std::string(line) + "\r\n";
        AppendToMailStore(record_, text);
    }

    TMailFile record_;
};

TEST_F(StoredMailTest, ExtractsTheAttachmentOfAListedName) {
    const std::string prufung = "Pr\xC3\xBC"
                                "fung.pdf";
    EXPECT_EQ(ExtractStoredAttachment(record_, Folder(), prufung, report_), Folder() + prufung);
    EXPECT_EQ(profile_.read("Attachments/" + prufung), "%PDF-1.4\n");
    EXPECT_EQ(ExtractStoredAttachment(record_, Folder(), "image2.jpeg", report_), Folder() + "image2.jpeg");
    EXPECT_EQ(profile_.read("Attachments/image2.jpeg"), kJpegStart);
    EXPECT_EQ(ExtractStoredAttachment(record_, Folder(), "message3.eml", report_), Folder() + "message3.eml");
    EXPECT_NE(profile_.read("Attachments/message3.eml").find("inner body"), std::string::npos);
    // Both parts of the name are saved; the last one's path comes back.
    EXPECT_EQ(ExtractStoredAttachment(record_, Folder(), "a.pdf", report_), Folder() + "a0.pdf");
    EXPECT_EQ(profile_.read("Attachments/a.pdf"), "AAA");
    EXPECT_EQ(profile_.read("Attachments/a0.pdf"), "BBB");
    EXPECT_EQ(ExtractStoredAttachment(record_, Folder(), "none.txt", report_), "");
    EXPECT_TRUE(report_.texts.empty());
}

TEST_F(StoredMailTest, SavesEveryAttachment) {
    StringList paths;
    SaveStoredAttachments(record_, Folder(), paths, report_);
    const std::string f = Folder();
    EXPECT_EQ(paths.Lines(), (std::vector<std::string>{f + "=_utf-8_q_Pr=C3=BCfung_=.pdf", f + "unknown.dat",
                                                       f + "message.eml", f + "a.pdf", f + "a0.pdf"}));
    EXPECT_EQ(profile_.read("Attachments/unknown.dat"), kJpegStart);
    // The reader's content files in temp go with the message.
    EXPECT_TRUE(test::FolderEntries(profile_.file("temp")).empty());
}

TEST_F(StoredMailTest, AMailOutsideTheBodyFileRaises) {
    TMailFile broken = record_;
    broken.StartPos += 1000000;
    EXPECT_ANY_THROW(ExtractStoredAttachment(broken, Folder(), "a.pdf", report_));
}

} // namespace
} // namespace zora

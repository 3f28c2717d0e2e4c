/*
 * Checks the message object and its helpers directly, without parsing a mail: defaults and
 * clearing, content types and parent links of parts, storage of attachment content, the boundary
 * stack, and the encoders. Parts are created through MessageParts or DoCreateAttachment, and the
 * tests go on using the returned references while the message lives. Attachment content follows a
 * fixed order: PrepareTempStream, appends, FinishTempStream, then reading or saving. Tests that
 * touch files work in a TempDir, and the locale test sets its environment variable for one round
 * at a time.
 */
#include "maillib/machine_info.h"
#include "maillib/mail_errors.h"
#include "maillib/message.h"
#include "maillib/message_encoders.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

TEST(Message, NewMessageDefaults) {
    TIdMessage m;
    EXPECT_TRUE(m.UseNowForDate());
    EXPECT_EQ(m.Priority, TIdMessagePriority::mpNormal);
    EXPECT_EQ(m.Encoding(), TIdMessageEncoding::meDefault);
    EXPECT_TRUE(m.ConvertPreamble);
    EXPECT_EQ(m.AttachmentEncoding(), "MIME");
    EXPECT_EQ(m.FromList.Count(), 0u);
    // From() creates the first entry when the list is empty, so an assignment through it is enough
    // to set a sender.
    m.From().Address = "me@x.org";
    EXPECT_EQ(m.FromList.Count(), 1u);
    EXPECT_EQ(m.FromList[0].Address, "me@x.org");
    m.SetUseNowForDate(false);
    // Switching the flag off leaves a real date in Date, and switching it on again resets Date to
    // 0.
    EXPECT_GT(m.Date, 40000.0);
    m.SetUseNowForDate(true);
    EXPECT_EQ(m.Date, 0.0);
}

TEST(Message, IdsKeepTheirAngleBrackets) {
    TIdMessage m;
    // Missing brackets are added, existing ones are not doubled, and an empty id stays empty
    // instead of becoming "<>".
    const std::pair<std::string, std::string> cases[] = {
        {"abc@x", "<abc@x>"}, {"<abc@x>", "<abc@x>"}, {"", ""}};
    for (const auto& [in, out] : cases) {
        m.SetMsgId(in);
        m.SetInReplyTo(in);
        EXPECT_EQ(m.MsgId(), out);
        EXPECT_EQ(m.InReplyTo(), out);
    }
    m.SetAttachmentTempDirectory("/tmp/att/");
    // The trailing separator is cut when the folder is set.
    EXPECT_EQ(m.AttachmentTempDirectory(), "/tmp/att");
}

// ClearHeader resets what describes one mail but keeps the reply id, the temporary folder and the
// three behaviour flags. The fields that should be reset first get values other than their
// defaults, so that a missed reset shows.
TEST(Message, ClearHeaderKeepsWhatItMust) {
    TIdMessage m;
    m.SetInReplyTo("reply@x");
    m.SetAttachmentTempDirectory("/tmp/t");
    m.NoEncode = m.NoDecode = m.ExceptionOnBlockedAttachments = true;
    m.Subject = "s";
    m.Recipients.SetEMailAddresses("a@x");
    m.Priority = TIdMessagePriority::mpHighest;
    m.SetMsgId("id");
    m.SetEncoding(TIdMessageEncoding::meMIME);
    m.ConvertPreamble = false;
    m.Body.Add("body");
    m.ClearHeader();
    EXPECT_EQ(m.InReplyTo(), "<reply@x>");
    EXPECT_EQ(m.AttachmentTempDirectory(), "/tmp/t");
    EXPECT_TRUE(m.NoEncode && m.NoDecode && m.ExceptionOnBlockedAttachments);
    EXPECT_EQ(m.Subject, "");
    EXPECT_EQ(m.Recipients.Count(), 0u);
    EXPECT_EQ(m.Priority, TIdMessagePriority::mpNormal);
    EXPECT_EQ(m.MsgId(), "");
    EXPECT_EQ(m.Encoding(), TIdMessageEncoding::meDefault);
    EXPECT_TRUE(m.ConvertPreamble);
    // Body is not part of the header and survives ClearHeader; Clear below removes it as well.
    EXPECT_EQ(m.Body.Count(), 1u);
    m.Clear();
    EXPECT_EQ(m.Body.Count(), 0u);
}

TEST(Message, EncodingChoosesTheAttachmentEncoding) {
    TIdMessage m;
    // Setting the message encoding also replaces the attachment encoding. A caller who wants
    // another one, such as XXE, has to set it afterwards.
    m.SetEncoding(TIdMessageEncoding::mePlainText);
    EXPECT_EQ(m.AttachmentEncoding(), "UUE");
    m.SetEncoding(TIdMessageEncoding::meMIME);
    EXPECT_EQ(m.AttachmentEncoding(), "MIME");
    m.SetAttachmentEncoding("XXE");
    EXPECT_EQ(m.AttachmentEncoding(), "XXE");
    try {
        m.SetAttachmentEncoding("yEnc");
        FAIL() << "no error";
    } catch (const EIdException& e) {
        EXPECT_STREQ(e.what(), "Message encoder not found: yEnc");
    }
    // A refused name must leave the previous choice in place.
    EXPECT_EQ(m.AttachmentEncoding(), "XXE");
}

TEST(Message, BodyIsEmptyWithOnlyBlanks) {
    TIdMessage m;
    EXPECT_TRUE(m.IsBodyEmpty());
    // Lines of blanks and tabs count as empty however many there are; a single visible character
    // ends that.
    m.Body.Add(" \t");
    m.Body.Add("");
    EXPECT_TRUE(m.IsBodyEmpty());
    m.Body.Add(".");
    EXPECT_FALSE(m.IsBodyEmpty());
}

TEST(Message, InitializeIsoByLocaleAndEvent) {
    struct Case {
        const char* locale;
        TTransfer transfer;
        char letter;
        const char* charset;
    };
    // Language and territory choose the charset, and the codeset after the dot does not:
    // "en_US.UTF-8" still gives ISO-8859-1. The territory matters for Chinese, with GB2312 for CN
    // and Big5 for TW. The plain "C" locale gets the same values as English.
    const Case cases[] = {
        {"en_US.UTF-8", TTransfer::bit8, 'Q', "ISO-8859-1"},
        {"ja_JP.UTF-8", TTransfer::iso2022jp, 'B', "ISO-2022-JP"},
        {"ru_RU", TTransfer::bit8, 'B', "KOI8-R"},
        {"uk_UA.UTF-8", TTransfer::bit8, 'B', "windows-1251"},
        {"zh_CN.GB2312", TTransfer::bit8, 'B', "GB2312"},
        {"zh_TW", TTransfer::bit8, 'B', "Big5"},
        {"ko_KR", TTransfer::bit8, 'B', "csEUCKR"},
        {"C", TTransfer::bit8, 'Q', "ISO-8859-1"},
    };
    TIdMessage m;
    for (const Case& c : cases) {
        // LC_ALL takes precedence over the other locale variables, so the settings of the machine
        // do not leak in. The guard lasts for one round of the loop.
        const test::ScopedEnv locale("LC_ALL", c.locale);
        // These start values occur in none of the expected results, so an output that was never
        // assigned would be noticed.
        TTransfer transfer = TTransfer::bit7;
        char letter = 0;
        std::string charset;
        m.InitializeISO(transfer, letter, charset);
        EXPECT_EQ(transfer, c.transfer) << c.locale;
        EXPECT_EQ(letter, c.letter) << c.locale;
        EXPECT_EQ(charset, c.charset) << c.locale;
    }
    // The handler gets the values by reference and has the last word. It sets all three, so the
    // checks below hold under whatever locale the tests run.
    m.OnInitializeISO = [](TTransfer& transfer, char& letter, std::string& charset) {
        transfer = TTransfer::bit7;
        letter = 'B';
        charset = "UTF-8";
    };
    TTransfer transfer;
    char letter;
    std::string charset;
    m.InitializeISO(transfer, letter, charset);
    EXPECT_EQ(charset, "UTF-8");
    EXPECT_EQ(letter, 'B');
}

TEST(MessageParts, TextPartContentTypeKeepsItsCharset) {
    TIdMessage m;
    TIdText& text = m.MessageParts.Add<TIdText>();
    text.SetContentType("text/html");
    // A text part writes the CHARSET parameter even while it is empty. Later changes replace the
    // type or the charset alone and leave the other as it was.
    EXPECT_EQ(text.Headers.Values("Content-Type"), "text/html; CHARSET=\"\"");
    EXPECT_EQ(text.ContentType(), "text/html");
    text.SetCharSet("utf-8");
    EXPECT_EQ(text.Headers.Values("Content-Type"), "text/html; CHARSET=\"utf-8\"");
    text.SetContentType("text/plain");
    EXPECT_EQ(text.Headers.Values("Content-Type"), "text/plain; CHARSET=\"utf-8\"");
    EXPECT_EQ(text.CharSet(), "utf-8");
    // The parameter name is matched without regard to case, the quotes are removed, and the value
    // ends before the next parameter.
    EXPECT_EQ(TIdMessagePart::GetCharSet("text/plain; Charset=\"ISO-8859-1\"; format=flowed"), "ISO-8859-1");

    // The need for encoding depends on the body: the utf-8 charset alone does not cause it, but a
    // byte outside ASCII does.
    EXPECT_FALSE(text.IsBodyEncodingRequired());
    text.Body.Add("caf\xC3\xA9");
    EXPECT_TRUE(text.IsBodyEncodingRequired());
    StringList lines({"one", "two"});
    EXPECT_EQ(m.MessageParts.Add<TIdText>(&lines).Body.Lines(), lines.Lines());
}

TEST(MessageParts, ResolveContentTypeAndCounts) {
    TIdMessage m;
    // This reference is used again after two more parts were added, so adding must not move
    // existing parts in memory.
    TIdText& digest = m.MessageParts.Add<TIdText>();
    digest.SetContentType("multipart/digest");
    TIdText& inDigest = m.MessageParts.Add<TIdText>();
    inDigest.ParentPart = 0;
    // The path is just split here and the file need not exist: the last component becomes FileName
    // and the whole path is kept in StoredPathName.
    TIdAttachmentFile& file = m.MessageParts.Add<TIdAttachmentFile>("/some/folder/report.pdf");
    file.SetContentID("<pic@x>");
    EXPECT_EQ(file.FileName, "report.pdf");
    EXPECT_EQ(file.StoredPathName, "/some/folder/report.pdf");
    EXPECT_EQ(file.Index(), 2);

    // Without MIME encoding an empty type stays empty. With it the container decides: inside a
    // multipart/digest the default is message/rfc822, and elsewhere it is text/plain.
    EXPECT_EQ(inDigest.ResolveContentType(""), "");
    m.SetEncoding(TIdMessageEncoding::meMIME);
    EXPECT_EQ(inDigest.ResolveContentType(""), "message/rfc822");
    EXPECT_EQ(digest.ResolveContentType(""), "text/plain");
    // A given type wins over the default; its parameters and the blanks around it are removed.
    EXPECT_EQ(digest.ResolveContentType(" image/png ; name=x"), "image/png");

    // The counts are fields filled by this call. They overlap: the digest container counts as a
    // text because of its class, and the file counts both as an attachment and, having a content
    // id, as a related part.
    m.MessageParts.CountParts();
    EXPECT_EQ(m.MessageParts.TextPartCount, 2);
    EXPECT_EQ(m.MessageParts.AttachmentCount, 1);
    EXPECT_EQ(m.MessageParts.RelatedPartCount, 1);

    // The getters split a header value: ContentType and ContentDisposition return the part before
    // the semicolon, and ContentTypeName returns the name without its quotes.
    file.Headers.SetValue("Content-Type", "application/pdf; name=\"report.pdf\"");
    file.SetContentDisposition("attachment; filename=\"report.pdf\"");
    EXPECT_EQ(file.ContentType(), "application/pdf");
    EXPECT_EQ(file.ContentTypeName(), "report.pdf");
    EXPECT_EQ(file.ContentDisposition(), "attachment");
}

// Parents are part indices; removing a part must not leave later parts
// pointing at the wrong container or past the end.
TEST(MessageParts, DeletingAPartKeepsEveryOtherPartInItsContainer) {
    TIdMessage m;
    TIdMessageParts& parts = m.MessageParts;
    parts.Add<TIdAttachmentFile>().ParentPart = -1; // 0: removed below
    parts.Add<TIdText>().ParentPart = -1;           // 1: multipart/related
    parts.Add<TIdText>().ParentPart = 1;            // 2: multipart/alternative in it
    parts.Add<TIdText>().ParentPart = 2;            // 3
    parts.Add<TIdText>().ParentPart = 1;            // 4
    const auto parents = [&parts] {
        std::vector<int> out;
        for (std::size_t i = 0; i < parts.Count(); ++i)
            out.push_back(parts[i].ParentPart);
        return out;
    };
    parts.Delete(0);
    // The parents were -1, -1, 1, 2, 1. Part 0 is gone, so each later index drops by one, and the
    // links to 1 and 2 become 0 and 1.
    EXPECT_EQ(parents(), (std::vector<int>{-1, 0, 1, 0}));
    parts.Delete(1); // a container: what stood in it now stands in its parent
    // Removed is the container at index 1, whose own parent was 0. Its child takes over that 0,
    // and the last part, already in container 0, keeps its link.
    EXPECT_EQ(parents(), (std::vector<int>{-1, 0, 0}));
}

TEST(MessageParts, ContentInMemoryOrInATemporaryFile) {
    // "content " fits every bound but the first; "bytes" then crosses the second.
    const struct {
        // The content is 8 and then 5 bytes, 13 in all, so a bound of 13 still holds it. With a
        // bound of 10 the first 8 bytes are already in memory when the limit is crossed and must
        // reach the file ahead of the rest.
        std::size_t bound;
        bool inFile;
    } cases[] = {{0, true}, {10, true}, {13, false}, {kMaxAttachmentBytesInMemory, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        test::TempDir dir;
        {
            TIdMessage m;
            m.SetAttachmentTempDirectory(dir.path() + "/");
            m.AttachmentMemoryBound = c.bound;
            TIdAttachment& part = m.DoCreateAttachment(StringList());
            ByteSink& sink = part.PrepareTempStream();
            sink.Append("content ");
            sink.Append("bytes");
            // The content may be read once this has been called; it also settles whether the
            // attachment counts as blocked.
            part.FinishTempStream();
            auto& file = static_cast<TIdAttachmentFile&>(part);
            EXPECT_EQ(file.InMemory(), !c.inFile);
            EXPECT_FALSE(file.AttachmentBlocked);
            if (c.inFile) {
                EXPECT_EQ(fs::path(file.StoredPathName).parent_path(), fs::path(dir.path()));
                EXPECT_EQ(dir.read(fs::path(file.StoredPathName).filename()), "content bytes");
            } else {
                // An empty path is the sign that no file exists, and the folder must then be empty
                // too.
                EXPECT_EQ(file.StoredPathName, "");
                EXPECT_TRUE(test::FolderEntries(dir.path()).empty());
            }

            for (int round = 0; round < 2; ++round) { // the content can be read again
                std::string copy;
                StringSink copySink(copy);
                part.SaveToStream(copySink);
                EXPECT_EQ(copy, "content bytes");
            }
            std::istream& in = part.OpenLoadStream(); // the encoders seek to its start
            // Skipping the 8 bytes of "content " and going back proves that the stream can be
            // rewound, whether it reads from memory or from a file.
            in.ignore(8);
            in.seekg(0);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "content bytes");
            part.CloseLoadStream();

            part.SaveToFile(dir.file("saved.txt"));
            EXPECT_EQ(dir.read("saved.txt"), "content bytes");
            try {
                // Saving refuses to replace an existing file. The earlier content is compared
                // again below, since a failed attempt must not have emptied it.
                part.SaveToFile(dir.file("saved.txt"));
                FAIL() << "overwrote a file";
            } catch (const EIdException& e) {
                EXPECT_STREQ(e.what(), "Error saving attachment.");
            }
            EXPECT_EQ(dir.read("saved.txt"), "content bytes");
        }
        // The message was destroyed with the block above and took its temporary file along; the
        // copy saved on request stays.
        EXPECT_EQ(test::FolderEntries(dir.path()), (std::vector<std::string>{"saved.txt"}))
            << "a temporary file outlived its part";
    }
}

TEST(MessageParts, AnAttachmentWhoseFileVanishedIsBlocked) {
    test::TempDir dir;
    for (const bool raise : {false, true}) {
        TIdMessage m;
        m.SetAttachmentTempDirectory(dir.path());
        m.ExceptionOnBlockedAttachments = raise;
        m.AttachmentMemoryBound = 0; // only a file can vanish
        auto& file = static_cast<TIdAttachmentFile&>(m.DoCreateAttachment(StringList()));
        // With a bound of 0 the first append already creates the file, so there is something to
        // remove before the content is finished.
        file.PrepareTempStream().Append("virus?");
        fs::remove(file.StoredPathName); // a scanner took it
        if (raise) {
            try {
                file.FinishTempStream();
                FAIL() << "no error";
            } catch (const EIdMessageCannotLoad& e) {
                EXPECT_EQ(std::string(e.what()), "Attachment " + file.StoredPathName + " is blocked.");
            }
        } else {
            file.FinishTempStream();
        }
        // The flag is set in both modes, so a caller who catches the exception can still see which
        // attachment was blocked.
        EXPECT_TRUE(file.AttachmentBlocked);
    }
}

TEST(MessageParts, OnCreateAttachmentMaySupplyThePart) {
    TIdMessage m;
    std::string seen;
    // The handler receives the header lines as they were passed in and returns a part that it has
    // added to the message itself.
    m.OnCreateAttachment = [&](TIdMessage& message, const StringList& headers) -> TIdAttachment* {
        seen = headers[0];
        TIdAttachmentFile& part = message.MessageParts.Add<TIdAttachmentFile>();
        part.FileName = "supplied";
        return &part;
    };
    EXPECT_EQ(
        static_cast<TIdAttachmentFile&>(m.DoCreateAttachment(StringList({"Content-Type=x/y"}))).FileName,
        "supplied");
    EXPECT_EQ(seen, "Content-Type=x/y");
    // A count of one shows that no default attachment was created next to the supplied one.
    EXPECT_EQ(m.MessageParts.Count(), 1u);
}

TEST(MimeBoundary, StackAndParameter) {
    TIdMIMEBoundary stack;
    // Asking an empty stack is allowed and gives an empty boundary and parent -1, the value for
    // the top level. Popping an empty stack throws, as the end of this sequence shows.
    EXPECT_EQ(stack.Boundary(), "");
    EXPECT_EQ(stack.ParentPart(), -1);
    stack.Push("outer", -1);
    stack.Push("inner", 2);
    EXPECT_EQ(stack.Boundary(), "inner");
    EXPECT_EQ(stack.ParentPart(), 2);
    stack.Pop();
    EXPECT_EQ(stack.Boundary(), "outer");
    stack.Pop();
    EXPECT_THROW(stack.Pop(), EIdException);

    // The parameter name is matched in either case, quotes allow a blank inside the value, an
    // unquoted value ends at the semicolon, and a folded header line is read through. No boundary
    // gives an empty string.
    const std::pair<std::string, std::string> cases[] = {
        {"multipart/mixed; boundary=\"----=_Part_1\"", "----=_Part_1"},
        {"multipart/mixed; BOUNDARY=abc; type=x", "abc"},
        {"multipart/alternative;\r\n\tboundary=\"x y\"", "x y"},
        {"text/plain", ""},
    };
    for (const auto& [type, boundary] : cases)
        EXPECT_EQ(TIdMIMEBoundary::FindBoundary(type), boundary) << type;
}

// Runs the named encoder over the source and returns what it wrote. The file name matters for UUE
// and XXE, which put it in their "begin" line.
std::string EncodeWith(const std::string& name, const std::string& source, const std::string& filename = "") {
    const std::unique_ptr<TIdMessageEncoder> encoder = TIdMessageEncoderList::ByName(name).CreateEncoder();
    encoder->Filename = filename;
    std::istringstream in(source);
    in.seekg(2); // the encoders read their source from the start
    std::string out;
    StringSink sink(out);
    encoder->Encode(in, sink);
    return out;
}

TEST(MessageEncoders, WriteWholeSources) {
    const std::string bytes57(57, '\xAB');
    // 57 bytes fill one line of 76 characters: three AB bytes encode to "q6ur", 19 times over. The
    // 58th byte goes to a second line with padding, and that short line also ends in CR LF.
    EXPECT_EQ(EncodeWith("MIME", bytes57 + "A"), [] {
        std::string line;
        for (int i = 0; i < 19; ++i)
            line += "q6ur";
        return line + "\r\nQQ==\r\n";
    }());
    // A dot at the start of a line is escaped as =2E, so that no encoded line begins with one. The
    // last line gets a line end although the source has none.
    EXPECT_EQ(EncodeWith("QP", "a=b\r\n.x"), "a=3Db\r\n=2Ex\r\n");
    // 45 bytes: the begin line, one data line, the fill line and "end".
    EXPECT_EQ(
        EncodeWith("UUE", std::string(45, 'A'), "a.txt"),
        "begin 660 a.txt\r\nM04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!04%!\r\n`\r\nend\r\n");
    // The leading "1" stands for 3 bytes in this alphabet, "MK7X" is "abc", and "+" is the line of
    // length zero before "end".
    EXPECT_EQ(EncodeWith("XXE", "abc", "a.txt"), "begin 660 a.txt\r\n1MK7X\r\n+\r\nend\r\n");
    // Encoder names are case-sensitive.
    EXPECT_THROW(TIdMessageEncoderList::ByName("mime"), EIdException);
}

TEST(MessageEncoders, MimeHeaderRuleChoosesTheContentType) {
    struct Case {
        int texts, attachments;
        std::string given, type;
    };
    // An attachment makes the mail mixed, even beside no text at all. Two texts without one count
    // as alternatives, and a single text needs no container. A type given beforehand is kept: the
    // last case would otherwise become multipart/mixed.
    const Case cases[] = {
        {0, 0, "", "text/plain"},
        {1, 0, "", "text/plain"},
        {2, 0, "", "multipart/alternative"},
        {1, 1, "", "multipart/mixed"},
        {0, 1, "", "multipart/mixed"},
        {2, 1, "multipart/related", "multipart/related"},
    };
    for (const Case& c : cases) {
        TIdMessage m;
        m.ContentType = c.given;
        for (int i = 0; i < c.texts; ++i)
            m.MessageParts.Add<TIdText>();
        for (int i = 0; i < c.attachments; ++i)
            m.MessageParts.Add<TIdAttachmentFile>();
        // The type is worked out from the parts present at this moment, so they have to be added
        // first.
        TIdMessageEncoderList::ByName("MIME").InitializeHeaders(m);
        EXPECT_EQ(m.ContentType, c.type) << c.texts << " texts, " << c.attachments << " attachments";
    }
}

} // namespace
} // namespace zora

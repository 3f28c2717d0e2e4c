/*
 * Builds mails in memory, has TIdMessage write them, and checks the stored text in three ways:
 * against golden files, by parsing it with Python's email package, and by loading it into a second
 * TIdMessage. Save gives the bytes as stored, with leading dots doubled and an end line; Unstuffed
 * has to take both away before Python sees the text, while LoadFromStream takes the stored form as
 * it is. AddFile puts a real file into the fixture's temporary directory behind each attachment.
 * Golden comparisons go through WithoutBoundary, since the boundary differs between runs.
 */
#include "core/file_helpers.h"
#include "maillib/line_io_stream.h"
#include "maillib/mail_errors.h"
#include "maillib/message.h"
#include "maillib/message_client.h"
#include "tests/support/paths.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/mime_dump_json.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The writer runs under a fixed zone and locale, so that its output is the same on every machine.
class MessageWriter : public ::testing::Test {
protected:
    // Members are built before a test body runs and destroyed after it, so zone and locale hold
    // for every Save inside the test.
    test::ScopedEnv zone_{"TZ", "UTC"};
    test::ScopedEnv locale_{"LC_ALL", "C"};
    test::TempDir dir_;

    // Saving also changes m: where a test sets no ContentType, the one chosen by the writer can be
    // read from m after this call.
    std::string Save(TIdMessage& m, bool headersOnly = false) {
        std::ostringstream out;
        m.SaveToStream(out, headersOnly);
        return out.str();
    }
    // Returns the part held by m, so that a test can go on to set its type, transfer encoding or
    // FileName. FileName may then differ from name, which is the file on disk.
    TIdAttachmentFile& AddFile(TIdMessage& m, const std::string& name, const std::string& content) {
        dir_.write(name, content);
        return m.MessageParts.Add<TIdAttachmentFile>(dir_.file(name));
    }
};

// Counted in days from 30 December 1899: 37141 is the date, and 0.43090277778 * 86400 = 37230
// seconds make 10:20:30. A fixed date keeps the golden files comparable.
constexpr TDateTime kDate = 37141.43090277778; // Fri, 7 Sep 2001 10:20:30

// The boundary changes from run to run, and a nested one has random
// characters more; golden files hold BOUNDARY and "+" for each of those.
std::string WithoutBoundary(std::string text) {
    const std::string& boundary = MessageBoundary();
    for (std::size_t at = text.find(boundary); at != std::string::npos; at = text.find(boundary, at)) {
        std::size_t end = at + boundary.size();
        // A nested boundary is the common one with letters or digits after it, so the match runs
        // on to the first other character: the common boundary plus "x7Q" becomes BOUNDARY+++, and
        // the "--" of a closing line stays. The cast is needed because isalnum is undefined for
        // negative values, which a char above 0x7F can have.
        while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
            ++end;
        text.replace(at, end - at, "BOUNDARY" + std::string(end - at - boundary.size(), '+'));
    }
    return text;
}

// The stored form as a transfer would deliver it: the end line gone, dots unstuffed.
std::string Unstuffed(const std::string& stored) {
    std::string text = stored;
    EXPECT_TRUE(text.size() >= 3 && text.compare(text.size() - 3, 3, ".\r\n") == 0) << "no end line";
    text.resize(text.size() - 3);
    std::string out;
    // The very first line can be stuffed too, hence true at the start. One dot goes per line:
    // "..\r\n" gives ".\r\n", and in "..x" the second dot is kept because lineStart is already
    // off.
    bool lineStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (lineStart && text[i] == '.') {
            lineStart = false;
            continue;
        }
        out += text[i];
        lineStart = text[i] == '\n';
    }
    return out;
}

std::string Golden(const std::string& name) {
    return ReadFileToString(test::SourceDir() + "/tests/data/maillib/writer/" + name);
}

// Python's email package reading a message: "<subject>|<from>|<to>|<defects>" and one
// "<type> <filename> <sha256>" per leaf.
std::vector<std::string> PythonReads(const std::string& path) {
    // The shell sees both paths between single quotes, so neither may contain a single quote
    // itself.
    const std::string command =
        "python3 '" + test::SourceDir() + "/tests/maillib/oracle/email_read.py' '" + path + "'";
    // The deleter is not called for a null pointer. If popen fails, the loop is skipped, the
    // output stays empty and the searches of the caller fail. The exit status of the script is not
    // looked at.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    char buf[4096];
    while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr)
        out += buf;
    // The whole output becomes one element, however many lines it has; ExpectPythonReads takes [0]
    // and searches it as JSON.
    return {out};
}

// type and filename are compared as they stand in the JSON output, so a non-ASCII letter or a
// quote in a name has to be given in its JSON escape. content is the raw decoded content, compared
// by its hash. A part without a file name has an empty filename.
struct Expected {
    std::string type, filename, content;
};

// Python's email package must find exactly these leaves (type, file name, decoded content).
void ExpectPythonReads(const test::TempDir& dir, const std::string& text, const std::vector<Expected>& leaves,
                       const std::string& subject = {}) {
    dir.write("python.eml", text);
    const std::string json = PythonReads(dir.file("python.eml"))[0];
    EXPECT_NE(json.find("\"defects\": 0"), std::string::npos) << json;
    // An empty subject means that the caller does not check it.
    if (!subject.empty()) {
        EXPECT_NE(json.find("\"subject\": \"" + subject + "\""), std::string::npos) << json;
    }
    // The leaves are joined in order and searched together with both brackets, so an extra,
    // missing or reordered leaf fails. The blanks after colons and commas must match the script's
    // output exactly. Hashes keep binary content out of the JSON.
    std::string want;
    for (const Expected& e : leaves) {
        if (!want.empty()) want += ", ";
        want += "{\"type\": \"" + e.type + "\", \"filename\": \"" + e.filename + "\", \"sha256\": \"" +
                test::Sha256Hex(e.content) + "\"}";
    }
    EXPECT_NE(json.find("\"leaves\": [" + want + "]"), std::string::npos)
        << "python: " << json << "\nwanted: " << want;
}

// ZORA_UPDATE_GOLDEN=1 writes the files anew, to be read through before they are committed.
void ExpectGolden(const std::string& name, const std::string& stored) {
    // After an update the comparison below reads the file just written, so a run with the variable
    // set says nothing about whether the output is right.
    if (std::getenv("ZORA_UPDATE_GOLDEN") != nullptr)
        WriteStringToFile(WithoutBoundary(stored), test::SourceDir() + "/tests/data/maillib/writer/" + name);
    EXPECT_EQ(WithoutBoundary(stored), Golden(name)) << name;
}

TEST_F(MessageWriter, PlainText) {
    TIdMessage m;
    m.From().Address = "ann@x.org";
    m.From().Name = "Ann";
    m.Recipients.SetEMailAddresses("bo@x.org");
    m.Subject = "Hello";
    // The lone dot in the third line would end the mail early if it were stored as it is. It is
    // stored as ".." and the second line as "..dot line"; Unstuffed must give back exactly this
    // text.
    m.Body.SetText("line one\r\n.dot line\r\n.\r\nlast\r\n");
    m.Date = kDate;
    const std::string stored = Save(m);
    EXPECT_EQ(m.Encoding(), TIdMessageEncoding::mePlainText);
    EXPECT_EQ(stored.find("MIME-Version"), std::string::npos);
    ExpectGolden("plain.eml", stored);
    ExpectPythonReads(dir_, Unstuffed(stored), {{"text/plain", "", "line one\r\n.dot line\r\n.\r\nlast\r\n"}},
                      "Hello");
}

TEST_F(MessageWriter, MixedWithAttachment) {
    TIdMessage m;
    m.From().Address = "ann@x.org";
    m.Recipients.SetEMailAddresses("Bo <bo@x.org>");
    m.Subject = "Report";
    m.Date = kDate;
    TIdText& text = m.MessageParts.Add<TIdText>();
    text.Body.SetText("Caf\xC3\xA9\r\n.x\r\n");
    text.SetCharSet("utf-8");
    // The bytes after the second percent sign are not valid UTF-8, so this content comes through
    // only if it is treated as binary.
    AddFile(m, "report.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n").SetContentType("application/pdf");
    const std::string stored = Save(m);
    // The test has set no ContentType: for one text part and one file the writer picks
    // multipart/mixed.
    EXPECT_EQ(m.ContentType, "multipart/mixed");
    EXPECT_NE(stored.find("\r\nThis is a multi-part message in MIME format\r\n"), std::string::npos);
    EXPECT_NE(stored.find("\r\n--" + MessageBoundary() + "--\r\n"), std::string::npos);
    ExpectGolden("mixed.eml", stored);
    ExpectPythonReads(dir_, Unstuffed(stored),
                      {{"text/plain", "", "Caf\xC3\xA9\r\n.x\r\n"},
                       {"application/pdf", "report.pdf", "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"}});
}

TEST_F(MessageWriter, Alternative) {
    TIdMessage m;
    m.From().Address = "ann@x.org";
    m.Subject = "Two forms";
    m.Date = kDate;
    m.MessageParts.Add<TIdText>().Body.SetText("plain\r\n");
    TIdText& html = m.MessageParts.Add<TIdText>();
    html.SetContentType("text/html");
    html.Body.SetText("<p>html</p>\r\n");
    const std::string stored = Save(m);
    // Two text parts and no attachment make multipart/alternative. The order of the parts counts,
    // since a reader of this type prefers the last form it can show.
    EXPECT_EQ(m.ContentType, "multipart/alternative");
    ExpectGolden("alternative.eml", stored);
    ExpectPythonReads(dir_, Unstuffed(stored),
                      {{"text/plain", "", "plain\r\n"}, {"text/html", "", "<p>html</p>\r\n"}});
}

TEST_F(MessageWriter, NestedRelatedAlternativeMixed) {
    TIdMessage m;
    m.From().Address = "ann@x.org";
    m.Subject = "Nested";
    m.Date = kDate;
    m.ContentType = "multipart/mixed";
    // ParentPart is an index into MessageParts, given in the numbers at the line ends. The tree
    // is: mixed holds 0 (related) and 5 (pdf); 0 holds 1 (alternative) and 4 (picture); 1 holds 2
    // (plain) and 3 (html). Parts 0 and 5 keep the default ParentPart and so belong to the message
    // itself.
    TIdText& related = m.MessageParts.Add<TIdText>(); // 0
    related.SetContentType("multipart/related");
    TIdText& alternative = m.MessageParts.Add<TIdText>(); // 1
    alternative.SetContentType("multipart/alternative");
    alternative.ParentPart = 0;
    TIdText& plain = m.MessageParts.Add<TIdText>(); // 2
    plain.Body.SetText("see the picture\r\n");
    plain.ParentPart = 1;
    TIdText& html = m.MessageParts.Add<TIdText>(); // 3
    html.SetContentType("text/html");
    html.Body.SetText("<img src=\"cid:pic\">\r\n");
    html.ParentPart = 1;
    // The length is given because the content ends in two NUL bytes; built from the literal alone,
    // the string would stop after 8 of the 10 bytes.
    TIdAttachmentFile& picture = AddFile(m, "pic.png", std::string("\x89PNG\r\n\x1A\n\0\0", 10)); // 4
    picture.SetContentType("image/png");
    picture.SetContentID("<pic>");
    picture.ParentPart = 0;
    TIdAttachmentFile& pdf = AddFile(m, "doc.pdf", "%PDF-1.4\n"); // 5
    pdf.SetContentType("application/pdf");
    const std::string stored = Save(m);
    ExpectGolden("nested.eml", stored);
    // The related and alternative parts are containers and do not count as leaves, so four of the
    // six parts are expected, in reading order.
    ExpectPythonReads(dir_, Unstuffed(stored),
                      {{"text/plain", "", "see the picture\r\n"},
                       {"text/html", "", "<img src=\"cid:pic\">\r\n"},
                       {"image/png", "pic.png", std::string("\x89PNG\r\n\x1A\n\0\0", 10)},
                       {"application/pdf", "doc.pdf", "%PDF-1.4\n"}});
}

TEST_F(MessageWriter, EightBitAndEncodedHeaders) {
    TIdMessage m;
    m.CharSet = "utf-8";
    m.From().Address = "joerg@x.de";
    m.From().Name = "J\xC3\xB6rg M\xC3\xBCller";
    m.Recipients.SetEMailAddresses("Zo\xC3\xAB <zoe@x.de>, plain@x.de");
    // The literal is split because a hex escape takes in every hex digit that follows: without the
    // break, the "e" would become part of \x9F.
    m.Subject = "Gr\xC3\xBC\xC3\x9F"
                "e aus K\xC3\xB6ln";
    m.Date = kDate;
    TIdText& text = m.MessageParts.Add<TIdText>();
    text.SetCharSet("utf-8");
    text.SetContentTransfer("8bit");
    text.Body.SetText("8-bit: \xC3\xA4\xC3\xB6\xC3\xBC\r\n");
    // FileName replaces the name taken from the disk, x.bin. It has a non-ASCII letter and quotes,
    // which both need encoding in a header; the literal is split because "f" is a hex digit.
    AddFile(m, "x.bin", "x").FileName = "Pr\xC3\xBC"
                                        "fung \"final\".pdf";
    const std::string stored = Save(m);
    EXPECT_NE(stored.find("Subject: =?utf-8?Q?"), std::string::npos);
    EXPECT_NE(stored.find("Content-Transfer-Encoding: 8bit"), std::string::npos);
    ExpectGolden("eightbit.eml", stored);
    ExpectPythonReads(dir_, Unstuffed(stored),
                      {{"text/plain", "", "8-bit: \xC3\xA4\xC3\xB6\xC3\xBC\r\n"},
                       {"application/octet-stream", "Pr\\u00fcfung \\\"final\\\".pdf", "x"}},
                      "Gr\\u00fc\\u00dfe aus K\\u00f6ln");
}

TEST_F(MessageWriter, HeaderDetails) {
    TIdMessage m;
    m.From().Address = "ann@x.org";
    m.BccList.SetEMailAddresses("hidden@x.org");
    m.Date = kDate;
    m.Body.Add("body");
    // Text from outside can never start a header line of its own.
    m.Subject = "Hi\r\nBcc: victim@x.org\nX-Evil: 1";
    const std::string headers = Save(m, true);
    // The search begins with a line break because "Bcc:" does occur inside the Subject. The real
    // Bcc list must be absent here, while SaveToFile below writes it.
    EXPECT_EQ(headers.find("\r\nBcc:"), std::string::npos) << headers;
    // Each line break in the subject, "\r\n" as well as a bare "\n", is written as one blank, so
    // the three lines become one header line.
    EXPECT_NE(headers.find("Subject: Hi Bcc: victim@x.org X-Evil: 1\r\n"), std::string::npos) << headers;
    EXPECT_EQ(headers.find("body"), std::string::npos);
    EXPECT_NE(headers.substr(headers.size() - 2), ".\r\n");

    const std::string file = dir_.file("saved.eml");
    m.SaveToFile(file);
    EXPECT_NE(ReadFileToString(file).find("Bcc: hidden@x.org\r\n"), std::string::npos);
    // The flag must be off again, as the same message is saved to streams further down.
    EXPECT_FALSE(m.SavingToFile);

    struct Case {
        TIdMessagePriority priority;
        const char* line;
    };
    // The same message is saved once per priority, so Save has to build the header anew from the
    // field: 1 for the highest, 5 for the lowest, and no line for normal.
    for (const Case& c : {Case{TIdMessagePriority::mpHighest, "X-Priority: 1\r\n"},
                          Case{TIdMessagePriority::mpLowest, "X-Priority: 5\r\n"}}) {
        m.Priority = c.priority;
        EXPECT_NE(Save(m, true).find(c.line), std::string::npos);
    }
    m.Priority = TIdMessagePriority::mpNormal;
    EXPECT_EQ(Save(m, true).find("X-Priority"), std::string::npos);
}

TEST_F(MessageWriter, ReSavingAReadMailKeepsItsHeaders) {
    TIdMessage m;
    std::istringstream in(
        "Message-ID: <own@x>\r\nIn-Reply-To: <parent@x>\r\nSubject: s\r\nX-Custom: yes\r\n\r\nbody\r\n.\r\n");
    m.LoadFromStream(in);
    const std::string stored = Save(m);
    EXPECT_NE(stored.find("In-Reply-To: <parent@x>\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("Message-ID: <own@x>\r\n"), std::string::npos);
    EXPECT_NE(stored.find("X-Custom: yes\r\n"), std::string::npos);
    // The setter takes the id without angle brackets and the header has them. The new value must
    // win over the line kept from the mail that was read.
    m.SetInReplyTo("new@x");
    EXPECT_NE(Save(m).find("In-Reply-To: <new@x>\r\n"), std::string::npos);
}

TEST_F(MessageWriter, WholeBodyEncodingsAndTheirErrors) {
    TIdMessage m;
    m.ContentTransferEncoding = "base64";
    m.Body.SetText("hello\r\n");
    // The 7 bytes of "hello\r\n" make two groups of three and one byte left over, hence the "==".
    // The search spans from the empty line after the headers to the end line, so nothing else may
    // stand in the body.
    EXPECT_NE(Save(m).find("\r\n\r\naGVsbG8NCg==\r\n.\r\n"), std::string::npos);
    // The header generation clears such an encoding once there are parts; a
    // body written without it refuses them.
    m.MessageParts.Add<TIdText>();
    std::ostringstream out;
    // The handler gets no input stream, as SendBody is only to write.
    TIdIOHandlerStream handler(nullptr, &out);
    handler.Open();
    TIdMessageClient client;
    client.SetIOHandler(&handler);
    try {
        // Called directly, SendBody runs without the header generation that Save would do first,
        // so the message still has base64 set along with a part.
        client.SendBody(m);
        FAIL() << "no error";
    } catch (const EIdException& e) {
        EXPECT_STREQ(e.what(),
                     "Message parts cannot be used in a message which has a ContentTransferEncoding value.");
    }
    client.SetIOHandler(nullptr);
}

// Every kind of part comes back from a write and a read byte for byte.
TEST_F(MessageWriter, RoundTripsKeepEveryPart) {
    // A fixed seed gives the same bytes in every run, so a failure can be repeated. The cast below
    // keeps the low 8 bits of each number, so NUL and bytes above 0x7F can occur.
    std::mt19937 rng(3);
    std::string random(3000, '\0');
    for (char& c : random)
        c = static_cast<char>(rng());
    // The tail adds what the stored form could trip over: a line that looks like the end of the
    // mail, leading dots after CR LF and after a bare LF, a lone CR, and a line that starts like a
    // boundary.
    random += "\r\n.\r\n.dot\n.after a bare LF\rlone CR\r\n--not a boundary\r\n";
    const std::string text = "line\r\n.leading dot\r\ntrailing blanks  \r\n\r\n";
    struct Case {
        const char* transfer;
        std::string content;
        bool textPart;
    };
    // Cases 0 to 3 become text parts and 4 to 9 attachments. Every content ends in CR LF, and
    // several have blanks, a tab or empty lines near the end, which are easily lost in
    // quoted-printable or at a part's border.
    const Case cases[] = {
        {"quoted-printable", "Caf\xC3\xA9\r\n.x\r\n  \r\nend  \r\n", true},
        {"base64", "text in base64\r\n.x\r\n", true},
        {"8bit", "acht bit \xC3\xBC\r\n.x\r\n", true},
        {"7bit", text, true},
        {"base64", random, false},
        {"binary", random, false},
        {"binhex40", random, false},
        {"quoted-printable", "Caf\xC3\xA9 text\r\n.x\r\n\t\r\n", false},
        {"7bit", text, false},
        {"8bit", "\xC3\xBC\r\n\r\n", false},
    };
    TIdMessage m;
    m.From().Address = "ann@x.org";
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        if (c.textPart) {
            TIdText& part = m.MessageParts.Add<TIdText>();
            part.Body.SetText(c.content);
            part.SetContentTransfer(c.transfer);
        } else {
            // The index in the name gives each case a file of its own, file4.bin to file9.bin, and
            // lets the name be checked after reading.
            TIdAttachmentFile& part = AddFile(m, "file" + std::to_string(i) + ".bin", c.content);
            part.SetContentTransfer(c.transfer);
        }
    }
    const std::string stored = Save(m);
    TIdMessage back;
    std::istringstream in(stored);
    back.LoadFromStream(in);
    ASSERT_EQ(back.MessageParts.Count(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        TIdMessagePart& part = back.MessageParts[i];
        // This has to stop the test on a mismatch, because the casts below are valid only for the
        // type checked here.
        ASSERT_EQ(part.PartType(),
                  c.textPart ? TIdMessagePartType::mptText : TIdMessagePartType::mptAttachment)
            << i;
        if (c.textPart) {
            EXPECT_EQ(static_cast<TIdText&>(part).Body.Text(), c.content) << i << " " << c.transfer;
        } else {
            auto& file = static_cast<TIdAttachment&>(part);
            std::string content;
            StringSink sink(content);
            file.SaveToStream(sink);
            EXPECT_EQ(test::Sha256Hex(content), test::Sha256Hex(c.content))
                << i << " " << c.transfer << ": " << content.size() << " bytes of " << c.content.size();
            EXPECT_EQ(file.FileName, "file" + std::to_string(i) + ".bin");
        }
    }
    // A part's body is not changed by writing it.
    EXPECT_EQ(static_cast<TIdText&>(m.MessageParts[0]).Body.Text(), cases[0].content);
}

TEST_F(MessageWriter, FileNamesCannotBreakTheirHeader) {
    TIdMessage m;
    m.Body.Add("see attached");
    struct Case {
        std::string name, written;
    };
    // A word with a quote or a backslash is written as an encoded word, with =22 or =5C, so the
    // quotes around the whole value stay balanced. In the third name, "html\r\n.pdf" follows the
    // last slash, and its line break is dropped.
    const Case cases[] = {
        {"plain name.pdf", "\"plain name.pdf\""},
        {"quote\" and \\ back.pdf", "\"=?UTF-8?Q?quote=22?= and =?UTF-8?Q?=5C?= back.pdf\""},
        {"line\r\nContent-Type: text/html\r\n.pdf", "\"html.pdf\""}, // the name part of the path
        {"\xC3\xBC"
         "ber.pdf",
         "\"=?UTF-8?Q?=C3=BCber.pdf?=\""},
    };
    // The four attachments share f.bin on disk; only FileName differs.
    for (const Case& c : cases)
        AddFile(m, "f.bin", "x").FileName = c.name;
    const std::string stored = Save(m);
    for (const Case& c : cases) {
        // The eight blanks before name= keep this search from matching filename=, so the two
        // parameters are checked apart.
        EXPECT_NE(stored.find("        name=" + c.written + "\r\n"), std::string::npos) << c.name << "\n"
                                                                                        << stored;
        EXPECT_NE(stored.find("        filename=" + c.written + "\r\n"), std::string::npos) << c.name;
    }
    EXPECT_EQ(stored.find("\r\nContent-Type: text/html"), std::string::npos);
    // Read back, the names come as the reader gives encoded names: the words
    // the store's file-name decoder turns into the names.
    TIdMessage back;
    std::istringstream in(stored);
    back.LoadFromStream(in);
    ASSERT_EQ(back.MessageParts.Count(), 5u); // the body became the first part
    EXPECT_EQ(static_cast<TIdAttachment&>(back.MessageParts[1]).FileName, "plain name.pdf");
    // The question marks of an encoded word come back as underscores: =?UTF-8?Q?quote=22?= is read
    // as =_UTF-8_Q_quote=22_=.
    EXPECT_EQ(static_cast<TIdAttachment&>(back.MessageParts[2]).FileName,
              "=_UTF-8_Q_quote=22_= and =_UTF-8_Q_=5C_= back.pdf");
    EXPECT_EQ(static_cast<TIdAttachment&>(back.MessageParts[3]).FileName, "html.pdf");
    EXPECT_EQ(static_cast<TIdAttachment&>(back.MessageParts[4]).FileName, "=_UTF-8_Q_=C3=BCber.pdf_=");
    ExpectPythonReads(dir_, Unstuffed(stored),
                      {{"text/plain", "", "see attached\r\n"},
                       {"application/octet-stream", "plain name.pdf", "x"},
                       {"application/octet-stream", "quote\\\" and \\\\ back.pdf", "x"},
                       {"application/octet-stream", "html.pdf", "x"},
                       {"application/octet-stream", "\\u00fcber.pdf", "x"}});
}

TEST_F(MessageWriter, PlainMailWithUueSections) {
    TIdMessage m;
    m.Body.SetText("text first\r\n");
    // Asks for the plain form in spite of the attachments, which are then written as "begin"
    // sections after the text instead of MIME parts.
    m.SetEncoding(TIdMessageEncoding::mePlainText);
    // A UUE line carries at most 45 bytes, so 50 bytes need a second, shorter line. The line break
    // in the name must vanish, or it would split the "begin" line.
    AddFile(m, "a.bin", std::string(50, '\x01')).FileName = "a\r\nb.bin";
    AddFile(m, "c.bin", ".leading").SetContentTransfer("XXE");
    const std::string stored = Save(m);
    EXPECT_NE(stored.find("\r\nbegin 660 ab.bin\r\n"), std::string::npos) << stored;
    EXPECT_NE(stored.find("\r\nbegin 660 c.bin\r\n"), std::string::npos);
    TIdMessage back;
    std::istringstream in(stored);
    back.LoadFromStream(in);
    // The sections must be gone from the body once they have been turned into parts.
    EXPECT_EQ(back.Body.Lines(), (std::vector<std::string>{"text first"}));
    ASSERT_EQ(back.MessageParts.Count(), 2u);
    std::string first, second;
    StringSink a(first), b(second);
    static_cast<TIdAttachment&>(back.MessageParts[0]).SaveToStream(a);
    static_cast<TIdAttachment&>(back.MessageParts[1]).SaveToStream(b);
    EXPECT_EQ(first, std::string(50, '\x01'));
    EXPECT_EQ(second, ".leading");
    // The "begin" line has the same form for both sections and does not name the encoding, yet the
    // second part comes back as XXE.
    EXPECT_EQ(back.MessageParts[1].ContentTransfer(), "XXE");
}

} // namespace
} // namespace zora

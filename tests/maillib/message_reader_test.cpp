/*
 * Feeds short mail texts, written out in the stored form, to TIdMessage and compares the headers,
 * body lines and parts that come back. Most tests go through Load, which wraps the text in a
 * stream, and then read attachment bytes back through Content. Text that belongs to no part is
 * expected in Body, while texts and attachments of a multipart mail land in MessageParts in the
 * order they occur, linked by ParentPart. Later tests cover damaged structure, limits on depth and
 * number of parts, and attachments that move to a temporary file. Expected values are raw bytes,
 * so a charset shows up as its bytes and not as converted text.
 */
#include "core/file_helpers.h"
#include "maillib/coders/base64.h"
#include "maillib/mail_errors.h"
#include "maillib/message.h"
#include "maillib/message_decoders.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Loads a message from text in the stored form (dot-stuffed; the end line may be missing).
void Load(TIdMessage& m, const std::string& text, bool headersOnly = false) {
    // The stream ends with this call, so whatever a test looks at afterwards must already be held
    // by the message.
    std::istringstream in(text);
    m.LoadFromStream(in, headersOnly);
}

// The cast is unchecked: pass an attachment part here and never a TIdText. Reading does not use
// the part up, so a test may call this and then save the message.
std::string Content(TIdMessagePart& part) {
    std::string out;
    StringSink sink(out);
    static_cast<TIdAttachment&>(part).SaveToStream(sink);
    return out;
}

// One mail with most features at once: a preamble and an epilogue, an encoded subject, a
// quoted-printable text with a soft line break, and a Base64 attachment whose folded header holds
// an encoded file name with a path. The HeadersOnly test loads the same text, so a change here
// affects both tests.
const std::string kMixed = "From: Ann <ann@x.org>\r\n"
                           "To: bo@x.org\r\n"
                           "Subject: =?ISO-8859-1?Q?Gr=FC=DFe?=\r\n"
                           "MIME-Version: 1.0\r\n"
                           "Content-Type: multipart/mixed; boundary=\"BB\"\r\n"
                           "\r\n"
                           "This is the preamble\r\n"
                           "\r\n"
                           "--BB\r\n"
                           "Content-Type: text/plain; charset=utf-8\r\n"
                           "Content-Transfer-Encoding: quoted-printable\r\n"
                           "\r\n"
                           "Caf=C3=A9 line=\r\n"
                           " continued\r\n"
                           "\r\n"
                           "--BB\r\n"
                           "Content-Type: application/pdf; name=\"report.pdf\"\r\n"
                           "Content-Transfer-Encoding: base64\r\n"
                           "Content-Disposition: attachment;\r\n"
                           "\tfilename=\"=?ISO-8859-1?Q?r=E9port?= folder/x:y?.pdf\"\r\n"
                           "X-Extra: kept\r\n"
                           "\r\n"
                           "JVBERi0x\r\n"
                           "LjQK\r\n"
                           "--BB--\r\n"
                           "epilogue\r\n"
                           ".\r\n";

TEST(MessageReader, MultipartMixedWithTextAndAttachment) {
    TIdMessage m;
    Load(m, kMixed);
    EXPECT_EQ(m.Encoding(), TIdMessageEncoding::meMIME);
    EXPECT_EQ(m.ContentType, "multipart/mixed");
    EXPECT_EQ(m.Subject, "=?ISO-8859-1?Q?Gr=FC=DFe?="); // left for the caller to decode
    EXPECT_EQ(m.FromList.EMailAddresses(), "Ann <ann@x.org>");
    // Text before the first boundary and after the closing one shares Body, in reading order. The
    // empty line in front of the first "--BB" leaves no empty entry between the two.
    EXPECT_EQ(m.Body.Lines(), (std::vector<std::string>{"This is the preamble", "epilogue"}));
    // This must stop the test on a wrong count, because the lines below index the parts and cast
    // them by position.
    ASSERT_EQ(m.MessageParts.Count(), 2u);

    auto& text = static_cast<TIdText&>(m.MessageParts[0]);
    EXPECT_EQ(text.PartType(), TIdMessagePartType::mptText);
    EXPECT_EQ(text.ContentType(), "text/plain");
    EXPECT_EQ(text.CharSet(), "utf-8");
    EXPECT_EQ(text.ContentTransfer(), "quoted-printable");
    // The "=" at the line end joins "line" and " continued" into one line, and =C3=A9 becomes the
    // two UTF-8 bytes of the accented letter. The empty line before the next boundary adds no
    // line.
    EXPECT_EQ(text.Body.Lines(), (std::vector<std::string>{"Caf\xC3\xA9 line continued"}));
    // A parent of -1 means the part stands directly in the message and not in a container part.
    EXPECT_EQ(text.ParentPart, -1);
    EXPECT_EQ(text.ParentBoundary, "BB");

    auto& pdf = static_cast<TIdAttachment&>(m.MessageParts[1]);
    EXPECT_EQ(pdf.PartType(), TIdMessagePartType::mptAttachment);
    EXPECT_EQ(pdf.ContentType(), "application/pdf");
    EXPECT_EQ(pdf.ContentDisposition(), "attachment");
    // The encoded word decoded, only the last path component, : and ? replaced.
    EXPECT_EQ(pdf.FileName, "x_y_.pdf");
    // The two encoded lines are decoded as one run: "JVBERi0x" gives "%PDF-1" and "LjQK" gives
    // ".4" and a line feed.
    EXPECT_EQ(Content(pdf), "%PDF-1.4\n");
    // Further header lines stay header lines, so that the part can be written again.
    EXPECT_EQ(pdf.ExtraHeaders.Values("X-Extra"), "kept");
}

// The name comes from the disposition when it has one and from the content type otherwise, so
// "b.pdf" beats "a.pdf". With neither the result is empty, and the caller has to cope with that.
TEST(MessageReader, AttachmentNames) {
    struct Case {
        std::string contentType, disposition, name;
    };
    // Decoded names keep the bytes of their own charset: E9 stays one ISO-8859-1 byte, while
    // %C3%BC stays two UTF-8 bytes. Both slash and backslash separate folders, so "..\..\win.ini"
    // shrinks to "win.ini". Numbered pieces are joined in order, "long" and "name.pdf" giving
    // "longname.pdf".
    const Case cases[] = {
        {"application/pdf; name=\"=?ISO-8859-1?Q?r=E9sum=E9.pdf?=\"", "", "r\xE9sum\xE9.pdf"},
        {"application/pdf; name=a.pdf", "attachment; filename=\"b.pdf\"", "b.pdf"},
        {"application/pdf", "attachment; filename=\"..\\\\..\\\\win.ini\"", "win.ini"},
        {"application/pdf", "attachment; filename=\"../../x\"", "x"},
        {"application/pdf", "attachment; filename=\"a<b>c|d*e\"", "a_b_c_d_e"},
        // RFC 2231: a charset, percent escapes, pieces.
        {"application/pdf", "attachment; filename*=utf-8''Pr%C3%BCfung.pdf",
         "Pr\xC3\xBC"
         "fung.pdf"},
        {"application/pdf", "attachment; filename*0=\"long\"; filename*1=\"name.pdf\"", "longname.pdf"},
        {"application/pdf", "attachment", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetAttachmentFilename(c.contentType, c.disposition), c.name) << c.disposition;
}

// Without a multipart type the content type decides where the content goes: text is decoded into
// Body and adds no part, while a PDF becomes the single attachment part.
TEST(MessageReader, SinglePartMimeBodies) {
    TIdMessage qp;
    Load(qp, "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n"
             "Content-Transfer-Encoding: quoted-printable\r\n\r\nGr=C3=BC=C3=9Fe=\r\n aus Berlin\r\n.\r\n");
    EXPECT_TRUE(qp.IsMsgSinglePartMime);
    // The message reports its charset in upper case although the header says "utf-8"; a text part,
    // as in the multipart test, reports it as written.
    EXPECT_EQ(qp.CharSet, "UTF-8");
    EXPECT_EQ(qp.MessageParts.Count(), 0u);
    // The literal is split because "e" is a hex digit and would otherwise be read as part of the
    // \x9F escape.
    EXPECT_EQ(qp.Body.Lines(), (std::vector<std::string>{"Gr\xC3\xBC\xC3\x9F"
                                                         "e aus Berlin"}));

    TIdMessage pdf;
    Load(pdf, "MIME-Version: 1.0\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
              "\r\nJVBERi0xLjQK\r\n.\r\n");
    ASSERT_EQ(pdf.MessageParts.Count(), 1u);
    EXPECT_EQ(pdf.MessageParts[0].PartType(), TIdMessagePartType::mptAttachment);
    EXPECT_EQ(Content(pdf.MessageParts[0]), "%PDF-1.4\n");
    EXPECT_EQ(pdf.MessageParts[0].ContentTransfer(), "base64");

    // A plain mail whose body is Base64 as a whole.
    TIdMessage plain;
    // The Base64 text decodes to "hello" and "world", each with CR LF, and is split into lines
    // after decoding. With no MIME-Version header the mail still counts as plain text, yet its
    // transfer encoding is undone.
    Load(plain, "Content-Transfer-Encoding: base64\r\n\r\naGVsbG8NCndvcmxkDQo=\r\n.\r\n");
    EXPECT_EQ(plain.Encoding(), TIdMessageEncoding::mePlainText);
    EXPECT_EQ(plain.Body.Lines(), (std::vector<std::string>{"hello", "world"}));
}

TEST(MessageReader, PlainMailAndDotTransparency) {
    TIdMessage m;
    // One leading dot is removed from a stuffed line, so "..x" becomes ".x" and "..." becomes
    // "..". A dot alone ends the mail, which is why "not read" is absent, while the empty line
    // just before it is kept as body text.
    Load(m, "Subject: plain\r\n\r\nline one\r\n..x\r\n...\r\n\r\n.\r\nnot read\r\n");
    EXPECT_EQ(m.Encoding(), TIdMessageEncoding::mePlainText);
    EXPECT_EQ(m.MessageParts.Count(), 0u);
    EXPECT_EQ(m.Body.Lines(), (std::vector<std::string>{"line one", ".x", "..", ""}));
}

TEST(MessageReader, TheEndLineMayBeMissing) {
    struct Case {
        std::string text;
        std::vector<std::string> body;
    };
    // Each text stops in a different place: after CR LF, in the middle of a line, after a lone CR,
    // after a bare LF, inside the header, and before anything at all. A final line without a break
    // still counts, and a trailing CR is not left in the text.
    const Case cases[] = {
        {"Subject: s\r\n\r\nlast line\r\n", {"last line"}},
        {"Subject: s\r\n\r\nno line break at the end", {"no line break at the end"}},
        {"Subject: s\r\n\r\nends in CR\r", {"ends in CR"}},
        {"Subject: s\n\nLF only\n", {"LF only"}},
        {"Subject: s\r\n", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // A new message for each case keeps lines of an earlier one out of the comparison.
        TIdMessage m;
        Load(m, c.text);
        EXPECT_EQ(m.Body.Lines(), c.body) << c.text;
    }
}

TEST(MessageReader, HeadersOnly) {
    TIdMessage m;
    // The header announces a multipart body, but with headersOnly set neither body lines nor parts
    // are created from it.
    Load(m, kMixed, true);
    EXPECT_EQ(m.Subject, "=?ISO-8859-1?Q?Gr=FC=DFe?=");
    EXPECT_EQ(m.Body.Count(), 0u);
    EXPECT_EQ(m.MessageParts.Count(), 0u);
}

TEST(MessageReader, NestedContainersPointToTheirParent) {
    TIdMessage m;
    Load(m, "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=OUT\r\n\r\n"
            "--OUT\r\nContent-Type: multipart/alternative; boundary=IN\r\n\r\n"
            "--IN\r\nContent-Type: text/plain\r\n\r\nplain\r\n"
            "--IN\r\nContent-Type: text/html\r\n\r\n<b>html</b>\r\n"
            "--IN--\r\n"
            "--OUT\r\nContent-Type: image/png\r\nContent-Transfer-Encoding: base64\r\n\r\niVBORw==\r\n"
            "--OUT--\r\n.\r\n");
    // The parts form a flat list and a container takes a place in it: 0 is the inner
    // multipart/alternative, 1 and 2 are its texts, and 3 is the image after it.
    ASSERT_EQ(m.MessageParts.Count(), 4u);
    EXPECT_EQ(m.MessageParts[0].ContentType(), "multipart/alternative");
    EXPECT_EQ(m.MessageParts[0].ParentPart, -1);
    // ParentPart is an index into that same list, so the two inner texts name part 0 as their
    // container.
    EXPECT_EQ(m.MessageParts[1].ParentPart, 0);
    EXPECT_EQ(m.MessageParts[1].ParentBoundary, "IN");
    EXPECT_EQ(m.MessageParts[2].ParentPart, 0);
    EXPECT_EQ(static_cast<TIdText&>(m.MessageParts[2]).Body[0], "<b>html</b>");
    // The closing "--IN--" line ends the inner container, so the image belongs to the message
    // again and not to part 0.
    EXPECT_EQ(m.MessageParts[3].ParentPart, -1);
    // The encoded text "iVBORw==" stands for the four bytes 89 50 4E 47.
    EXPECT_EQ(Content(m.MessageParts[3]), "\x89PNG");
}

// Damaged mails must neither throw nor lose what could be read. Each case gives the number of
// parts that should result and, where the last one is a text, its content.
TEST(MessageReader, MalformedStructureIsReadAsFarAsItGoes) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t parts;
        // An empty value skips the text check below. It is used where no part is expected or where
        // the last part is an attachment, which must not be cast to TIdText.
        std::string lastPartText;
    };
    const Case cases[] = {
        {"the closing boundary is missing",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
         "--B\r\nContent-Type: text/plain\r\n\r\nunclosed\r\n.\r\n",
         1, "unclosed"},
        {"the mail ends inside a part's header",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\nContent-Type: tex", 0,
         ""},
        {"blanks after a boundary line are padding",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B  \r\n\r\npadded\r\n--B-- "
         "\r\n.\r\n",
         1, "padded"},
        {"an inner container that never closes ends with the outer one",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=O\r\n\r\n--O\r\n"
         "Content-Type: multipart/alternative; "
         "boundary=I\r\n\r\n--I\r\n\r\ninner\r\n--O\r\n\r\nouter\r\n--O--\r\n.\r\n",
         3, "outer"},
        {"a boundary parameter of a text type is no boundary",
         "MIME-Version: 1.0\r\nContent-Type: text/html; boundary=B\r\n\r\n--B\r\n\r\n<p>\r\n.\r\n", 0, ""},
        // Found by the fuzzer: read up to CR LF, the end line after a bare LF was missed.
        {"a binary part runs into the end of an LF-only mail",
         "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=B\n\n--B\nContent-Transfer-Encoding: "
         "binary\n\n"
         "bytes\nmore",
         1, "bytes\r\nmore"},
        {"a part without a type is text",
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\n"
         "no header\r\n--B--\r\n.\r\n",
         1, "no header"},
        {"a bad quoted-printable word and a bad address do not stop the reader",
         "MIME-Version: 1.0\r\nTo: <a@b.com> c@d.com, e@f.com\r\nContent-Type: multipart/mixed; "
         "boundary=B\r\n\r\n--B\r\n"
         "Content-Disposition: attachment; "
         "filename=\"=?ISO-8859-1?Q?bad=ZZname?=\"\r\n\r\nx\r\n--B--\r\n.\r\n",
         1, ""},
    };
    for (const Case& c : cases) {
        TIdMessage m;
        ASSERT_NO_THROW(Load(m, c.text)) << c.name;
        // The index c.parts - 1 below relies on this count being right, so a mismatch ends the
        // test here.
        ASSERT_EQ(m.MessageParts.Count(), c.parts) << c.name;
        if (!c.lastPartText.empty()) {
            auto& text = static_cast<TIdText&>(m.MessageParts[c.parts - 1]);
            // Text() puts CR LF after each line, the last one included. That also explains the
            // LF-only case, where "bytes" and "more" are expected with CR LF between them.
            EXPECT_EQ(text.Body.Text(), c.lastPartText + "\r\n") << c.name;
        }
    }
    TIdMessage bad;
    // The case is looked up by the words "bad address" in its name, so those words have to stay in
    // the table when it is edited.
    Load(bad, std::find_if(std::begin(cases), std::end(cases), [](const Case& c) {
                  return std::string_view(c.name).find("bad address") != std::string_view::npos;
              })->text);
    EXPECT_EQ(bad.Recipients.EMailAddresses(), "a@b.com, e@f.com");
    // The encoded word loses its wrapper although "=ZZ" is no valid escape; those three characters
    // stay in the name as they are.
    EXPECT_EQ(static_cast<TIdAttachment&>(bad.MessageParts[0]).FileName, "bad=ZZname");
}

TEST(MessageReader, AHeaderWithoutItsEmptyLineLosesNoText) {
    TIdMessage m;
    // The third line has no header form, so it ends the header and becomes the first body line
    // instead of being dropped.
    Load(m, "From: a@x.org\r\nSubject: s\r\nthis line is no header\r\nmore body\r\n.\r\n");
    EXPECT_EQ(m.Subject, "s");
    EXPECT_EQ(m.Body.Lines(), (std::vector<std::string>{"this line is no header", "more body"}));
    TIdMessage mbox;
    // The first line has no colon after "From". It is skipped as a mailbox separator and does not
    // end the header, so the subject behind it is still found.
    Load(mbox, "From ann@x.org Mon Jan  1 00:00:00 2001\r\nSubject: s\r\n\r\nbody\r\n.\r\n");
    EXPECT_EQ(mbox.Subject, "s");
    EXPECT_EQ(mbox.Body.Lines(), (std::vector<std::string>{"body"}));

    // In a part: the line begins the content, a stuffed "." there is text,
    // a boundary line after header lines ends an empty part, and the
    // boundary line repeated holds no part; the closing line right after a
    // boundary line ends an empty last part.
    TIdMessage parts;
    Load(parts, "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
                "--B\r\nContent-Type: text/plain\r\nno header\r\n\r\nafter a blank\r\n"
                "--B\r\n..\r\ndot\r\n--B\r\nContent-Type: text/x-empty\r\n--B\r\n--B\r\n--B\r\n"
                "Content-Type: text/html\r\n\r\n<p>\r\n--B\r\n--B--\r\n.\r\n");
    // Seven opening boundary lines give five parts. The fourth and fifth are each followed at once
    // by another boundary line and hold nothing; the seventh is followed by the closing line and
    // yields the empty part 4.
    ASSERT_EQ(parts.MessageParts.Count(), 5u);
    EXPECT_EQ(static_cast<TIdText&>(parts.MessageParts[0]).Body.Text(), "no header\r\n\r\nafter a blank\r\n");
    EXPECT_EQ(static_cast<TIdText&>(parts.MessageParts[1]).Body.Text(), ".\r\ndot\r\n");
    EXPECT_EQ(parts.MessageParts[2].ContentType(), "text/x-empty");
    EXPECT_EQ(static_cast<TIdText&>(parts.MessageParts[2]).Body.Text(), "");
    EXPECT_EQ(parts.MessageParts[3].ContentType(), "text/html");
    EXPECT_EQ(static_cast<TIdText&>(parts.MessageParts[3]).Body.Text(), "<p>\r\n");
    EXPECT_EQ(static_cast<TIdText&>(parts.MessageParts[4]).Body.Text(), "");
}

TEST(MessageReader, UueAndXxeSections) {
    TIdMessage m;
    // Sections in a plain mail become attachments, and the text around them stays in Body. Both
    // codings start with the same sort of "begin" line, so the data lines have to tell them apart.
    // In "#86)C" the "#" stands for 3 bytes and the rest decodes to "abc"; in the XXE line "h"
    // stands for 45 bytes and each "EI3-" gives "AAA".
    Load(m, "Subject: files\r\n\r\nHere they come:\r\n"
            "begin 644 ../../evil name.txt\r\n#86)C\r\n`\r\nend\r\n"
            "middle text\r\n"
            "begin 600 b.bin\r\nhEI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-EI3-\r\n+\r\nEND\r\n"
            "begin 644 just text\r\nthat is no UUE line\r\n"
            "begin 644 c.txt\r\n#86)C\r\n.\r\n");
    ASSERT_EQ(m.MessageParts.Count(), 3u);
    auto& a = static_cast<TIdAttachment&>(m.MessageParts[0]);
    // The folders in front of the name are removed and the blank inside it is kept.
    EXPECT_EQ(a.FileName, "evil name.txt");
    EXPECT_EQ(a.ContentTransfer(), "UUE");
    EXPECT_EQ(Content(a), "abc");
    auto& b = static_cast<TIdAttachment&>(m.MessageParts[1]);
    EXPECT_EQ(b.ContentTransfer(), "XXE");
    EXPECT_EQ(Content(b), std::string(45, 'A'));
    // A section without "end" ends with the mail.
    EXPECT_EQ(Content(m.MessageParts[2]), "abc");
    // A "begin" line followed by ordinary text opens no section, so both lines remain in the body
    // in their place.
    EXPECT_EQ(m.Body.Lines(), (std::vector<std::string>{"Here they come:", "middle text",
                                                        "begin 644 just text", "that is no UUE line"}));
}

TEST(MessageReader, Priorities) {
    struct Case {
        std::string header;
        TIdMessagePriority priority;
    };
    // A number counts even with a remark behind it, as in "2 (High)". A number out of range and a
    // word in X-Priority both fall back to normal. In the last case Priority decides, although
    // X-Priority asks for the highest level.
    const Case cases[] = {
        {"X-Priority: 1", TIdMessagePriority::mpHighest},
        {"X-Priority: 2 (High)", TIdMessagePriority::mpHigh},
        {"X-Priority: 3", TIdMessagePriority::mpNormal},
        {"X-Priority: 5", TIdMessagePriority::mpLowest},
        {"X-Priority: 9", TIdMessagePriority::mpNormal},
        {"X-Priority: high", TIdMessagePriority::mpNormal},
        {"Priority: urgent", TIdMessagePriority::mpHigh},
        {"Priority: non-urgent", TIdMessagePriority::mpLow},
        {"Priority: normal\r\nX-Priority: 1", TIdMessagePriority::mpNormal},
    };
    for (const Case& c : cases) {
        TIdMessage m;
        Load(m, c.header + "\r\n\r\n.\r\n");
        EXPECT_EQ(m.Priority, c.priority) << c.header;
    }
}

TEST(MessageReader, BinaryAndBinHexParts) {
    TIdMessage m;
    Load(m,
         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
         "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: binary\r\n\r\n"
         "a\nb\rc\r\n\r\n"
         "--B\r\nContent-Type: application/mac-binhex40\r\n\r\n"
         "(This file must be converted with BinHex 4.0)\r\n"
         ":#@KPE'a[,R4iG!\"849K868&$33#3\"5J!!!!!#(T)C@aXEb`J3QPZ5'9iN!#3!*!$\r\n!N!#3!#\"KN\"3+b(N!!!:\r\n"
         "--B--\r\n.\r\n");
    ASSERT_EQ(m.MessageParts.Count(), 2u);
    // The lone LF and the lone CR survive, as no line conversion may touch binary data. Of the two
    // CR LF pairs before the boundary the last belongs to the boundary line and the first to the
    // content.
    EXPECT_EQ(Content(m.MessageParts[0]), "a\nb\rc\r\n");
    // This part has no transfer encoding header; the value follows from its content type.
    EXPECT_EQ(m.MessageParts[1].ContentTransfer(), "binhex40");
    // The comparison covers the first 13 bytes, which is the length of the expected text.
    EXPECT_EQ(Content(m.MessageParts[1]).substr(0, 13), "Hello, BinHex");
}

TEST(MessageReader, HostileInputIsBounded) {
    // 150 nested containers: no more than 100 levels are followed.
    std::string deep = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=b0\r\n\r\n";
    // Round i opens container i inside container i - 1 and never closes it, so together with the
    // outer boundary b0 there are 151 levels.
    for (int i = 1; i <= 150; ++i)
        deep += "--b" + std::to_string(i - 1) + "\r\nContent-Type: multipart/mixed; boundary=b" +
                std::to_string(i) + "\r\n\r\n";
    deep += "--b150\r\n\r\nbottom\r\n.\r\n";
    TIdMessage nested;
    Load(nested, deep);
    EXPECT_LE(nested.MIMEBoundary.Count(), kMaxNestingDepth);
    // One more part than levels is allowed, since the content found at the deepest level can form
    // a part of its own.
    EXPECT_LE(nested.MessageParts.Count(), kMaxNestingDepth + 1);

    // More parts than allowed: the rest of the mail is read and dropped.
    std::string many = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n";
    for (std::size_t i = 0; i < kMaxMessageParts + 50; ++i)
        many += "--B\r\n\r\nx\r\n";
    many += "--B--\r\n.\r\n";
    TIdMessage parts;
    Load(parts, many);
    // The limit is reached exactly: the 50 surplus parts must not be added, and the parts before
    // them must not be lost.
    EXPECT_EQ(parts.MessageParts.Count(), kMaxMessageParts);
}

TEST(MessageReader, AnAttachmentOverTheMemoryBoundGoesToATemporaryFile) {
    std::string content;
    // As 7 and 256 have no common factor, each run of 256 steps produces every byte value once,
    // including zero, CR and LF.
    for (int i = 0; i < 3000; ++i)
        content += static_cast<char>(i * 7 % 256);
    std::string encoded = TIdEncoderMIME().EncodeString(content);
    std::string mail = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
                       "--B\r\nContent-Type: text/plain\r\n\r\nsee the file\r\n"
                       "--B\r\nContent-Type: application/octet-stream; name=\"data.bin\"\r\n"
                       "Content-Transfer-Encoding: base64\r\n\r\n";
    // 3000 bytes encode to 4000 characters, which gives 52 full lines of 76 and a last one of 48.
    for (std::size_t i = 0; i < encoded.size(); i += 76)
        mail += encoded.substr(i, 76) + "\r\n";
    mail += "--B--\r\n.\r\n";

    std::vector<std::string> written; // the message written again, for each bound
    // A bound of 1000 forces a file. A bound equal to the 3000 bytes of content still keeps it in
    // memory, which fixes the comparison as "larger than" and not "at least".
    for (const std::size_t bound : {std::size_t{1000}, content.size(), kMaxAttachmentBytesInMemory}) {
        SCOPED_TRACE(bound);
        const bool inFile = bound < content.size();
        test::TempDir temp;
        {
            // The message lives in an inner block so that it is destroyed before the folder is
            // checked for leftovers, while the folder itself still exists.
            TIdMessage m;
            m.SetAttachmentTempDirectory(temp.path());
            // The folder and the bound must be set before loading, because the attachment is
            // stored while the mail is being read.
            m.AttachmentMemoryBound = bound;
            Load(m, mail);
            ASSERT_EQ(m.MessageParts.Count(), 2u);
            auto& file = static_cast<TIdAttachmentFile&>(m.MessageParts[1]);
            EXPECT_EQ(file.InMemory(), !inFile);
            EXPECT_EQ(test::FolderEntries(temp.path()).size(), inFile ? 1u : 0u);
            if (inFile) EXPECT_EQ(temp.read(std::filesystem::path(file.StoredPathName).filename()), content);
            EXPECT_EQ(Content(file), content);
            std::ostringstream out;
            m.SaveToStream(out);
            written.push_back(out.str());
        }
        EXPECT_TRUE(test::FolderEntries(temp.path()).empty()) << "a temporary file outlived its message";
    }
    // Where the content was kept must not show in the written mail.
    EXPECT_EQ(written[0], written[1]);
    EXPECT_EQ(written[0], written[2]);
    // Three equal texts could all lack the attachment, so this also looks for its first encoded
    // line.
    EXPECT_NE(written[0].find(encoded.substr(0, 76)), std::string::npos);
}

TEST(MessageReader, LoadFromFile) {
    test::TempDir dir;
    dir.write("mail.eml", "Subject: from a file\r\n\r\nbody\r\n");
    TIdMessage m;
    // The file has no end line, so the end of the file has to end the mail as well.
    m.LoadFromFile(dir.file("mail.eml"));
    EXPECT_EQ(m.Subject, "from a file");
    try {
        // A file that cannot be opened must raise an error naming its path and not leave the
        // caller with an empty message.
        m.LoadFromFile(dir.file("missing.eml"));
        FAIL() << "no error";
    } catch (const EIdMessageCannotLoad& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot load message from file " + dir.file("missing.eml"));
    }
}

} // namespace
} // namespace zora

namespace zora {
namespace {

TEST(MessageReader, InputsThatOnceFailedAreRead) {
    const std::filesystem::path folder = test::SourceDir() + "/tests/data/maillib/reader_crashers";
    // Each file in the folder is one input, so a new one needs no change here. The check is that
    // reading does not throw; the resulting content is not compared.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        TIdMessage m;
        std::istringstream in(ReadFileToString(entry.path().string()));
        EXPECT_NO_THROW(m.LoadFromStream(in)) << entry.path();
    }
}

} // namespace
} // namespace zora

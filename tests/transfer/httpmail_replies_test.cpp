// The httpmail dialect on recorded replies: the fixed request bodies byte
// for byte, the root reply's special addresses, the folder list (special
// names, renames, counts where either reply shape puts them), the message
// list read response by response, other prefixes for the same namespaces, a
// UTF-16 reply, the two repairs, the date text and the move's answer.

#include "transfer/httpmail_replies.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The head always names utf-8, even when Utf16Le has converted the whole reply, so in those cases
// the byte-order mark has to win over the declaration.
const std::string kHead = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
// All four prefixes are declared on the root element, so that the fragments built below can use
// them without declarations of their own.
const std::string kNamespaces =
    "xmlns:D=\"DAV:\" xmlns:hm=\"urn:schemas:httpmail:\" xmlns:m=\"urn:schemas:mailheader:\" "
    "xmlns:h=\"http://schemas.microsoft.com/hotmail/\"";

std::string Multistatus(const std::string& responses) {
    // Each response ends with CRLF and so stands on a line of its own, which is what the line
    // repair tests need.
    return kHead + "<D:multistatus " + kNamespaces + ">\r\n" + responses + "</D:multistatus>\r\n";
}

// Neither the href nor the properties are escaped here; a caller that wants a "<" in a value has
// to pass it as an entity.
std::string Response(const std::string& href, const std::string& props) {
    return "<D:response><D:href>" + href + "</D:href><D:propstat><D:prop>" + props +
           "</D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>\r\n";
}

std::string RootReply(const std::string& order) {
    const std::string outbox = "<hm:outbox>http://mail.test/u/outbox/</hm:outbox>";
    const std::string sendmsg = "<hm:sendmsg>http://mail.test/u/sendmsg</hm:sendmsg>";
    // Only the exact text "outbox first" puts the outbox ahead; any other argument gives the
    // reverse order. The order decides which address ends up as the one to send to.
    return Multistatus(Response(
        "http://mail.test/u/", "<h:adbar>x</h:adbar><hm:contacts>http://mail.test/u/contacts/</hm:contacts>" +
                                   (order == "outbox first" ? outbox + sendmsg : sendmsg + outbox) +
                                   "<hm:sentitems>http://mail.test/u/sent/</hm:sentitems>"
                                   "<hm:deleteditems>http://mail.test/u/deleted/</hm:deleteditems>"
                                   "<hm:msgfolderroot>http://mail.test/u/folders/</hm:msgfolderroot>"));
}

// A folder as a server writes it: a special folder has no nosubs, so its
// counts stand at 4 and 5 of the prop; any other at 5 and 6.
std::string Folder(const std::string& name, bool special, int unread, int visible) {
    // Counting the properties from 0, a special folder has isfolder, displayname, special and
    // hassubs at 0 to 3, then the counts at 4 and 5. In any other folder nosubs takes place 4 and
    // pushes the counts to 5 and 6.
    return Response("http://mail.test/u/folders/" + name + "/",
                    "<D:isfolder>1</D:isfolder><D:displayname>" + name + "</D:displayname>" +
                        (special ? "<hm:special>" + name + "</hm:special><D:hassubs>0</D:hassubs>"
                                 : "<hm:special/><D:hassubs>0</D:hassubs><D:nosubs>1</D:nosubs>") +
                        "<hm:unreadcount>" + std::to_string(unread) + "</hm:unreadcount><D:visiblecount>" +
                        std::to_string(visible) + "</D:visiblecount>");
}

// The read argument is a whole element and not a value, so a test can leave it out or fill it with
// something that is no flag.
std::string Message(const std::string& name, const std::string& read, const std::string& subject = "S") {
    return Response(
        "http://mail.test/u/folders/inbox/" + name,
        "<D:isfolder>0</D:isfolder>" + read +
            "<m:to>me@x.org</m:to><m:from>Bob &lt;bob@x.org&gt;</m:from><m:subject>" + subject +
            "</m:subject><m:date>2026-05-01T09:30:00</m:date><D:getcontentlength>120</D:getcontentlength>");
}

std::string Utf16Le(const std::string& ascii) {
    // The mark FF FE announces little-endian text; each character is then followed by a zero byte,
    // so "A" becomes 41 00. This is right for ASCII only, since a byte above 7F would come out as
    // a different character.
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        // A single character is appended, as the string literal "\0" would count as empty and add
        // nothing.
        out += '\0';
    }
    return out;
}

TEST(HttpMailRequests, TheFixedBodiesAreByteExact) {
    // The lengths catch a lost or added space anywhere in the bodies, while the substring checks
    // below show where the runs of spaces belong.
    EXPECT_EQ(HttpMailRootBody.size(), 333u);
    EXPECT_EQ(HttpMailFolderListBody.size(), 289u);
    EXPECT_EQ(HttpMailMessageListBody.size(), 322u);
    EXPECT_EQ(HttpMailMoveTemplate.size(), 94u);
    EXPECT_THAT(
        std::string(HttpMailRootBody),
        HasSubstr("<D:propfind xmlns:D=\"DAV:\"             xmlns:hm=\"urn:schemas:httpmail:\">  <D:prop>    "
                  "<h:adbar/>    <hm:contacts/>"));
    EXPECT_TRUE(
        HttpMailFolderListBody.ends_with("<D:visiblecount/>    <hm:special/>  </D:prop></D:propfind>"));
    EXPECT_THAT(
        std::string(HttpMailMessageListBody),
        HasSubstr("xmlns:hm=\"urn:schemas:httpmail:\"             xmlns:m=\"urn:schemas:mailheader:\">"));
    // The addresses go in as they are given: %20 is not decoded or encoded again, and only what
    // XML reserves is escaped, so "&" becomes "&amp;".
    EXPECT_EQ(HttpMailMoveBody({"a%20b.eml", "x&y"}),
              "<?xml version=\"1.0\" encoding=\"utf-8\" ?><D:move xmlns:D=\"DAV:\">  <D:target>"
              "<D:href>a%20b.eml</D:href><D:href>x&amp;y</D:href></D:target></D:move>");
    // With no names the template itself comes back, whose 94 characters are the same text with an
    // empty target element.
    EXPECT_EQ(HttpMailMoveBody({}), HttpMailMoveTemplate);
}

TEST(HttpMailRoot, TheSpecialAddressesWhateverTheReplyLooksLike) {
    std::string prefixed = RootReply("outbox first");
    // Opening and closing tags need separate pairs because "<D:" does not occur in "</D:". No
    // replacement contains the text it replaces, so searching on from the same position comes to
    // an end.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"xmlns:D=", "xmlns:a="}, {"<D:", "<a:"}, {"</D:", "</a:"}}) {
        for (std::size_t at = prefixed.find(from); at != std::string::npos; at = prefixed.find(from, at))
            prefixed.replace(at, from.size(), to);
    }
    const struct {
        const char* name;
        std::string reply;
        std::string sendUrl;
    } cases[] = {
        {"as asked for: sendmsg after outbox", RootReply("outbox first"), "http://mail.test/u/sendmsg"},
        {"sendmsg before outbox: the outbox wins", RootReply("sendmsg first"), "http://mail.test/u/outbox/"},
        {"\"a:\" as the prefix of DAV:", prefixed, "http://mail.test/u/sendmsg"},
        {"UTF-16 with its byte-order mark", Utf16Le(RootReply("outbox first")), "http://mail.test/u/sendmsg"},
        {"UTF-8 with its byte-order mark", "\xEF\xBB\xBF" + RootReply("outbox first"),
         "http://mail.test/u/sendmsg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every form of the reply must give the same four addresses; just the one to send to
        // changes, and only with the order of outbox and sendmsg, where the later of the two is
        // taken.
        const HttpMailRootUrls urls = ParseHttpMailRoot(c.reply);
        EXPECT_EQ(urls.SendUrl, c.sendUrl);
        EXPECT_EQ(urls.SentItemsUrl, "http://mail.test/u/sent/");
        EXPECT_EQ(urls.DeletedItemsUrl, "http://mail.test/u/deleted/");
        EXPECT_EQ(urls.MsgFolderRootUrl, "http://mail.test/u/folders/");
    }
}

// Nothing of a hostile reply is loaded or expanded: it fails as unreadable.
TEST(HttpMailRoot, UnreadableAndHostileRepliesFailClearly) {
    const struct {
        const char* name;
        std::string reply;
        std::string error;
    } cases[] = {
        {"empty", "", "empty"},
        {"an error page", "<html><body>Service unavailable</body></html>", "no response"},
        {"cut short", RootReply("outbox first").substr(0, 200), "does not parse"},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>&x;</D:href></D:response></D:multistatus>",
         "document type"},
        {"entities that grow",
         "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
         "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>&b;</D:href></D:response></D:multistatus>",
         "document type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Written out instead of using EXPECT_THROW because the message is checked too. Only
        // HttpMailReplyError is caught, so any other exception fails the test.
        try {
            (void)ParseHttpMailRoot(c.reply);
            ADD_FAILURE() << "read";
        } catch (const HttpMailReplyError& e) {
            EXPECT_THAT(e.what(), HasSubstr(c.error));
        }
    }
}

TEST(HttpMailFolders, SpecialNamesRenamesAndCountsOfBothShapes) {
    const std::string reply =
        Multistatus(Folder("inbox", true, 2, 7) + Folder("sentitems", true, 0, 3) +
                    Folder("deleteditems", true, 1, 4) + Folder("msnpromo", true, 0, 1) +
                    Folder("old inbox mail", false, 5, 9) + Folder("Junk E-Mail", false, 6, 8));
    // The renaming works on parts of a name, as "old inbox mail" becomes "old Inbox mail", and an
    // unknown name such as msnpromo stays as it is. The address is never changed, so "Bulk Mail"
    // still points to "Junk E-Mail". Rows keep the order of the reply.
    const std::vector<TFolderInfo> folders = ParseHttpMailFolders(reply);
    const auto row = [](const TFolderInfo& f) {
        return f.DisplayName + " " + std::to_string(f.UnreadCount) + "/" + std::to_string(f.VisibleCount) +
               " " + f.Href;
    };
    std::vector<std::string> rows;
    for (const TFolderInfo& f : folders)
        rows.push_back(row(f));
    EXPECT_THAT(rows, ElementsAre("Inbox 2/7 http://mail.test/u/folders/inbox/",
                                  "Sent Items 0/3 http://mail.test/u/folders/sentitems/",
                                  "Deleted Items 1/4 http://mail.test/u/folders/deleteditems/",
                                  "msnpromo 0/1 http://mail.test/u/folders/msnpromo/",
                                  "old Inbox mail 5/9 http://mail.test/u/folders/old inbox mail/",
                                  "Bulk Mail 6/8 http://mail.test/u/folders/Junk E-Mail/"));
}

TEST(HttpMailFolders, ALineRepairAndTheFailuresThatEndTheList) {
    // One line lost its "<": the repair gives it back.
    std::string damaged = Multistatus(Folder("inbox", true, 2, 7));
    // Putting CRLF in place of the "<" starts a new line with "D:response>", which has one ">"
    // more than "<". That is the damage the line repair can recognise.
    damaged.replace(damaged.find("<D:response>"), 1, "\r\n");
    // The size is asserted first, since the next line indexes into the result.
    ASSERT_EQ(ParseHttpMailFolders(damaged).size(), 1u);
    EXPECT_EQ(ParseHttpMailFolders(damaged)[0].DisplayName, "Inbox");

    std::string notANumber = Multistatus(Folder("inbox", true, 2, 7));
    // Only the unread count is written as ">2<" here, so the text in its place is well-formed XML
    // with a count that is no number. The whole list is refused; the folder is not shown with a
    // count of 0.
    notANumber.replace(notANumber.find(">2<"), 3, ">two<");
    EXPECT_THROW(ParseHttpMailFolders(notANumber), HttpMailReplyError);
    EXPECT_THROW(ParseHttpMailFolders(Multistatus(Folder("inbox", true, 2, 7)).substr(0, 150)),
                 HttpMailReplyError);
}

std::vector<std::string> Rows(const HttpMailMessageList& list) {
    std::vector<std::string> rows;
    // The part after the last slash is enough to tell the messages apart. An address without a
    // slash would be kept whole, because npos plus 1 is 0.
    for (const TMailInfo& m : list.Mails)
        rows.push_back(m.Href.substr(m.Href.rfind('/') + 1) + " read=" + std::to_string(m.ReadFlag) + " " +
                       m.Subject);
    return rows;
}

TEST(HttpMailMessages, EachPropertyIsReadInsideItsOwnResponse) {
    const std::string folder = "http://mail.test/u/folders/inbox/";
    // The second lacks its read flag: every other keeps its own, the last included.
    const HttpMailMessageList list = ParseHttpMailMessages(
        Multistatus(Message("1.eml", "<hm:read>1</hm:read>", "one") + Message("2.eml", "", "two") +
                    Message("3.eml", "<hm:read>1</hm:read>", "three") +
                    Message("4.eml", "<hm:read>0</hm:read>", "four")),
        folder);
    EXPECT_THAT(Rows(list), ElementsAre("1.eml read=1 one", "2.eml read=0 two", "3.eml read=1 three",
                                        "4.eml read=0 four"));
    EXPECT_EQ(list.Skipped, 0);
    const TMailInfo& m = list.Mails[0];
    EXPECT_EQ(m.ToText, "me@x.org");
    EXPECT_EQ(m.FromText, "Bob <bob@x.org>");
    // The time keeps its text, the date is turned round, and two spaces stand between them.
    EXPECT_EQ(m.DateText, "05/01/2026  09:30:00");
    EXPECT_EQ(m.SizeText, "120");
    // The folder address is the one passed in by the caller, not something taken from the reply.
    EXPECT_EQ(m.FolderHref, folder);
}

TEST(HttpMailMessages, WhatIsNoMessageIsLeftOutAndCounted) {
    const std::string folder = "http://mail.test/u/folders/inbox/";
    const std::string theFolderItself =
        Response(folder, "<D:isfolder>1</D:isfolder><D:displayname>inbox</D:displayname>");
    const std::string noHref =
        "<D:response><D:propstat><D:prop><hm:read>0</hm:read></D:prop></D:propstat></D:response>";
    const HttpMailMessageList list =
        ParseHttpMailMessages(Multistatus(theFolderItself + Message("1.eml", "<hm:read>yes</hm:read>") +
                                          noHref + Message("2.eml", "<hm:read>0</hm:read>")),
                              folder);
    EXPECT_THAT(Rows(list), ElementsAre("2.eml read=0 S"));
    // Three responses are left out but only two are counted: the one whose read flag is "yes" and
    // the one without an address. The entry for the folder itself is an ordinary part of a listing
    // and no loss.
    EXPECT_EQ(list.Skipped, 2);
}

TEST(HttpMailMessages, OtherPrefixesAUtf16ReplyAndBothRepairs) {
    const std::string folder = "http://mail.test/u/folders/inbox/";
    const std::string plain = Multistatus(Message("1.eml", "<hm:read>1</hm:read>", "one"));
    // Besides the prefixes, this reply also lacks most properties and the declared encoding; the
    // message must be read all the same.
    std::string prefixed =
        "<?xml version=\"1.0\"?><a:multistatus xmlns:a=\"DAV:\" xmlns:x=\"urn:schemas:httpmail:\" "
        "xmlns:y=\"urn:schemas:mailheader:\"><a:response><a:href>" +
        folder +
        "1.eml</a:href><a:propstat><a:prop>"
        "<x:read>1</x:read><y:subject>one</y:subject></a:prop></a:propstat></a:response></a:multistatus>";
    std::string unbalanced = plain;
    // The "<" of the subject tag gives way to CRLF, so the new line starts with "m:subject>" and
    // has one ">" too many.
    unbalanced.replace(unbalanced.find("<m:subject>"), 1, "\r\n");
    std::string stray = plain;
    // A lone "&" is no valid XML, yet the brackets on its line still balance, so the line repair
    // finds nothing to do there. This case needs the other repair, which acts at the place where
    // the parser stopped.
    stray.insert(stray.find("<m:to>"), "\r\n&");
    const struct {
        const char* name;
        std::string reply;
    } cases[] = {
        {"as written", plain},
        {"other prefixes", prefixed},
        {"UTF-16 with its mark", Utf16Le(plain)},
        {"a line whose < and > do not balance", unbalanced},
        {"a stray character where the parser stops", stray},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HttpMailMessageList list = ParseHttpMailMessages(c.reply, folder);
        EXPECT_THAT(Rows(list), ElementsAre("1.eml read=1 one"));
    }
    // A reply cut in half stays unreadable after both repairs and has to throw, so that a partial
    // list is not taken for the complete one.
    EXPECT_THROW(ParseHttpMailMessages(plain.substr(0, plain.size() / 2), folder), HttpMailReplyError);
}

TEST(HttpMailRepairs, OneMissingBracketPerLine) {
    // A missing "<" goes in after the leading spaces and a missing ">" before the trailing ones.
    // One bracket is added per line at most, so "a>>", which lacks two, still does not balance
    // afterwards.
    const struct {
        std::string line;
        std::string repaired;
    } cases[] = {
        {"<a>x</a>", "<a>x</a>"},
        {"  a>x</a>", "  <a>x</a>"},
        {"<a>x</a  ", "<a>x</a>  "},
        {"a>>", "<a>>"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpMailRepairLine(c.line), c.repaired) << c.line;
    // A lone CR, a lone LF and a CRLF each end a line and are all written back as CRLF. The lines
    // "b>" and "<c" are repaired one by one on the way.
    EXPECT_EQ(HttpMailRepairXml("<a>\rb>\n<c\r\n"), "<a>\r\n<b>\r\n<c>\r\n");
}

TEST(HttpMailDateText, MonthDayYearAndTheTime) {
    // Odd input gives odd text but no exception. Without a "T" the whole input lands where the
    // time belongs and the date parts stay empty, so "2026-05-01" comes out behind "//" and two
    // spaces. Whatever follows the seconds, such as ".000Z", is kept.
    const struct {
        const char* date;
        const char* text;
    } cases[] = {
        {"2026-05-01T09:30:00", "05/01/2026  09:30:00"},
        {"2026-12-31T23:59:59.000Z", "12/31/2026  23:59:59.000Z"},
        {"", "//  "},
        {"2026-05-01", "//  2026-05-01"},
        {"T1", "//T1  1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HttpMailDateText(c.date), c.text) << c.date;
}

TEST(HttpMailMove, TheItemsTheServerDidNotMove) {
    const std::string reply =
        kHead + "<D:multistatus xmlns:D=\"DAV:\"><D:response><D:href>1.eml</D:href><D:status>HTTP/1.1 200 OK"
                "</D:status></D:response><D:response><D:href>2.eml</D:href><D:status>HTTP/1.1 404 Not Found"
                "</D:status></D:response></D:multistatus>";
    // The item with status 200 is not in the result; the other is given as its address and its
    // status line, ready to be shown.
    EXPECT_THAT(HttpMailFailedItems(reply), ElementsAre("2.eml HTTP/1.1 404 Not Found"));
    // An answer that cannot be read throws, as an empty result would mean that everything was
    // moved.
    EXPECT_THROW(HttpMailFailedItems("<D:multistatus"), HttpMailReplyError);
}

} // namespace
} // namespace zora

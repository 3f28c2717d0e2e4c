#pragma once
// The httpmail (WebDAV) dialect: the fixed request bodies and the readers of
// the server's replies. Replies are read as bytes; names and texts come out
// as UTF-8. Properties are matched by namespace and local name, each inside
// its own response, whatever prefixes the server writes.

#include "platform/xml_document.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// One folder of the folder-list reply.
struct TFolderInfo {
    std::string DisplayName; // renamed, see ParseHttpMailFolders
    std::string Href;
    std::int32_t UnreadCount = 0;
    std::int32_t VisibleCount = 0;
};

// One message of a message-list reply.
struct TMailInfo {
    std::string Subject;
    std::string ToText;
    std::string FromText;
    std::string DateText; // see HttpMailDateText
    std::string SizeText; // as the reply gives it
    std::string Href;
    std::int32_t ReadFlag = 0;
    std::string FolderHref; // the folder whose listing gave the entry
};

inline constexpr const char* HttpMailUserAgent =
    "Outlook-Express/6.0 (MSIE 6.0; Windows NT 5.1; .NET CLR 1.0.3705; TmstmpExt)";
// The h prefix is used without a declaration, exactly as the servers know it.
inline constexpr std::string_view HttpMailRootBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><D:propfind xmlns:D=\"DAV:\"             "
    "xmlns:hm=\"urn:schemas:httpmail:\">  <D:prop>    <h:adbar/>    <hm:contacts/>    <hm:inbox/>    "
    "<hm:outbox/>    <hm:sendmsg/>    <hm:sentitems/>    <hm:deleteditems/>    <hm:drafts/>    "
    "<hm:msgfolderroot/>    <h:maxpoll/>    <h:sig/>  </D:prop></D:propfind>";
inline constexpr std::string_view HttpMailFolderListBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><D:propfind xmlns:D=\"DAV:\"             "
    "xmlns:hm=\"urn:schemas:httpmail:\">  <D:prop>    <D:isfolder/>    <D:displayname/>    <hm:special/>    "
    "<D:hassubs/>    <D:nosubs/>    <hm:unreadcount/>    <D:visiblecount/>    <hm:special/>  "
    "</D:prop></D:propfind>";
inline constexpr std::string_view HttpMailMessageListBody =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><D:propfind xmlns:D=\"DAV:\"             "
    "xmlns:hm=\"urn:schemas:httpmail:\"             xmlns:m=\"urn:schemas:mailheader:\">  <D:prop>    "
    "<D:isfolder/>    <hm:read/>    <m:hasattachment/>    <m:to/>    <m:from/>    <m:subject/>    "
    "<m:date/>    <D:getcontentlength/>  </D:prop></D:propfind>";
inline constexpr std::string_view HttpMailMoveTemplate =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><D:move xmlns:D=\"DAV:\">  <D:target></D:target></D:move>";

// A reply that cannot be used; the message says what is wrong with it.
class HttpMailReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reply's text for the parser: a UTF-16 or UCS-4 reply (by its
// byte-order mark) as UTF-8, which utf8 then tells; a UTF-8 mark removed.
std::string HttpMailReplyText(std::string_view bytes, bool& utf8);

// The special addresses of the root reply, as written there.
struct HttpMailRootUrls {
    std::string SendUrl; // of hm:outbox and hm:sendmsg the later one
    std::string SentItemsUrl;
    std::string DeletedItemsUrl;
    std::string MsgFolderRootUrl;
};
// Throws HttpMailReplyError for a reply that does not parse or holds no response.
HttpMailRootUrls ParseHttpMailRoot(std::string_view bytes);

// Each line whose "<" and ">" do not balance gets one of the missing ones;
// lines joined with CR LF after each.
std::string HttpMailRepairXml(std::string_view text);
std::string HttpMailRepairLine(std::string_view line);

// At most this many characters are taken out of a message list that does not parse.
inline constexpr int MaxHttpMailParseRepairs = 64;
// Parses the text; while it does not parse, the character before the
// reported error position goes. Throws HttpMailReplyError when the bound is
// reached or the position names nothing that could go.
std::unique_ptr<XmlDocument> LoadRepairedXml(std::string text, bool utf8);

// The folder list after the line repair. DisplayName: every "inbox" becomes
// "Inbox", "sentitems" "Sent Items", "deleteditems" "Deleted Items",
// "Junk E-Mail" "Bulk Mail". Throws HttpMailReplyError for a reply that does
// not parse, or a folder without an address or with counts that are not
// numbers.
std::vector<TFolderInfo> ParseHttpMailFolders(std::string_view bytes);

struct HttpMailMessageList {
    std::vector<TMailInfo> Mails;
    int Skipped = 0; // responses that could not be read as a message
};
// The message list after both repairs; a response that names a folder is
// no message. A response without an address, or with a read flag that is no
// number, is skipped. Throws HttpMailReplyError for a reply that does not parse.
HttpMailMessageList ParseHttpMailMessages(std::string_view bytes, const std::string& folderUrl);

// "yyyy-mm-ddThh:mm:ss" gives "mm/dd/yyyy  hh:mm:ss".
std::string HttpMailDateText(std::string_view date);

// The move template with one D:href per name.
std::string HttpMailMoveBody(const std::vector<std::string>& names);

// Of a 207 reply to BMOVE: each item the server did not move, as its href, a
// blank and its status line. Throws HttpMailReplyError for a reply that does
// not parse.
std::vector<std::string> HttpMailFailedItems(std::string_view bytes);

} // namespace zora

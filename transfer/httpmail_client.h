#pragma once
// The httpmail (WebDAV) client: the root request that names the account's
// special folders, the folder list, a folder's message list, the download
// of a message, the move of messages to the deleted-items folder and the
// sending of a message. Every request runs on the calling thread with the
// network layer's time-outs and ends when the state's Cancelled says so.
//
// The account's credentials go only to the root address's scheme, host and
// port; a request to any other place goes without them, and a redirect to
// another place is refused. Every reply's status is examined: a refusal
// throws HttpMailError with the status and the server's own words.

#include "platform/web_request.h"
#include "transfer/httpmail_replies.h"

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace zora {

class HttpMailError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One check run of an account or one send; nothing of it is shared between threads.
struct HttpMailState {
    std::string RootUrl; // the account's WebDAV address
    std::string UserName;
    std::string Password;
    std::string ResponseText; // the last reply's bytes
    // Absolute addresses from the root reply; empty until HttpMailParseRoot.
    std::string SendUrl;
    std::string SentItemsUrl;
    std::string DeletedItemsUrl;
    std::string MsgFolderRootUrl;
    std::vector<TFolderInfo> FolderList;
    std::vector<TMailInfo> MailList; // of the folder listed last
    int ConnectTimeoutMs = IdConnectTimeoutDefault;
    int ReadTimeoutMs = IdReadTimeoutDefault;
    std::function<bool()> Cancelled;
    // The session log, for the lines the operations write themselves.
    std::function<void(const std::string&)> Log;
};

// The request to url (absolute, or relative to RootUrl). Throws HttpMailError
// for a status outside 2xx, a redirect to another place and an address that
// is none; the network layer's errors as they are.
WebReply HttpMailRequest(HttpMailState& state, const std::string& method, const std::string& url,
                         std::vector<std::pair<std::string, std::string>> headers, const std::string& body);

// The root request, sent twice (the first reply is dropped). With an empty
// UserName none is sent and the result is true; else true when the reply
// had a body.
bool HttpMailGetRoot(HttpMailState& state);
// The special addresses from ResponseText. A reply that cannot be read logs
// "Invalid response from server" and leaves them empty: false.
bool HttpMailParseRoot(HttpMailState& state);
// FolderList from the folder-list request. Throws.
void HttpMailParseFolders(HttpMailState& state);
// MailList from the folder's message-list request; each response that could
// not be read logs "One Mail skiped in " and the folder. Throws.
void HttpMailParseMessageList(HttpMailState& state, const std::string& folderUrl);
// The message's bytes as the server sent them. Throws.
std::string HttpMailGetMessage(HttpMailState& state, const std::string& href);
// One BMOVE of the names (hrefs relative to the source folder). Throws when
// the server refused it, or refused one of the items.
void HttpMailMoveMessages(HttpMailState& state, const std::vector<std::string>& names,
                          const std::string& sourceUrl, const std::string& targetUrl);
// POSTs the text (the envelope lines and the message, as bytes) to SendUrl.
// Throws when the server refused it.
void HttpMailPostMessage(HttpMailState& state, bool saveInSent, const std::string& text);

} // namespace zora

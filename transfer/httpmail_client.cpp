/*
 * Carries out the httpmail operations through the platform's web requests and keeps their results
 * in one HttpMailState. All traffic runs through HttpMailRequest, which resolves the address,
 * decides on credentials, follows redirects and throws for refusals. The root request comes first:
 * its reply waits in ResponseText for HttpMailParseRoot, which fills the addresses that the folder
 * list and the posting need. The XML is read by the parsers of httpmail_replies, whose
 * HttpMailReplyError becomes here either a logged line or an HttpMailError that names the address.
 */
#include "transfer/httpmail_client.h"

#include "core/html_conversion.h"
#include "core/text_helpers.h"

#include <cctype>

namespace zora {

namespace {

constexpr const char* kInvalidRootText = "Invalid response from server";
constexpr const char* kSkippedText = "One Mail skiped in ";
// Same-place redirects followed for one request.
constexpr int kMaxRedirects = 5;
// So much of an error page goes into the failure's text.
constexpr std::size_t kServerTextLength = 200;

bool IsRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The error page's words on one line, shortened.
std::string ServerText(const WebReply& reply) {
    std::string type = reply.ContentType;
    for (char& c : type)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A reply without a content type is treated as plain text; one of any non-text type gives no
    // words, which keeps binary bytes out of the error message.
    if (!type.empty() && !type.starts_with("text/")) return {};
    std::string text = type.find("html") != std::string::npos ? HtmlToText(reply.Body) : reply.Body;
    BlankControlChars(text);
    std::string folded;
    for (const char c : text) {
        // A blank at the start or after another blank is dropped, so "  a   b " folds to "a b ";
        // at most one blank can be left at the end, and the loop below takes it.
        if (c == ' ' && (folded.empty() || folded.back() == ' ')) continue;
        folded += c;
    }
    while (!folded.empty() && folded.back() == ' ')
        folded.pop_back();
    // The limit counts bytes: a text of 250 becomes its first 200 and three dots, 203 in all.
    if (folded.size() > kServerTextLength) folded = folded.substr(0, kServerTextLength) + "...";
    return folded;
}

std::string Refusal(const std::string& method, const std::string& url, const WebReply& reply) {
    std::string text = "The server refused " + method + " " + WebUrlForDisplay(url) + ": " +
                       std::to_string(reply.Status) + (reply.Reason.empty() ? "" : " " + reply.Reason);
    const std::string words = ServerText(reply);
    if (!words.empty()) text += " (" + words + ")";
    return text + ".";
}

// Gives an address with an origin or throws, so callers need no check of their own. An empty url
// is not resolved, because an empty reference stands for its base and a missing address would turn
// into the root. The argument what only words the error.
std::string Absolute(const HttpMailState& state, const std::string& url, const char* what) {
    const std::string absolute = url.empty() ? std::string() : ResolveWebUrl(state.RootUrl, url);
    if (absolute.empty() || WebOrigin(absolute).empty())
        throw HttpMailError(std::string("The server named no usable address for ") + what +
                            (url.empty() ? "" : " (" + WebUrlForDisplay(url) + ")") + ".");
    return absolute;
}

const std::pair<std::string, std::string> kUserAgent{"User-Agent", HttpMailUserAgent};

std::string Propfind(HttpMailState& state, const std::string& url, std::string_view body) {
    return HttpMailRequest(state, "PROPFIND", url, {kUserAgent}, std::string(body)).Body;
}

} // namespace

// A redirect is answered by sending the same method, headers and body again; only the address and
// the credentials change between rounds. Each reply, a refused one too, replaces ResponseText, so
// whatever is needed from an earlier reply must be taken out before the next request.
WebReply HttpMailRequest(HttpMailState& state, const std::string& method, const std::string& url,
                         std::vector<std::pair<std::string, std::string>> headers, const std::string& body) {
    WebRequest request;
    request.Method = method;
    request.Url = Absolute(state, url, method.c_str());
    request.Headers = std::move(headers);
    request.Body = body;
    request.ConnectTimeoutMs = state.ConnectTimeoutMs;
    request.ReadTimeoutMs = state.ReadTimeoutMs;
    request.Cancelled = state.Cancelled;
    const std::string home = WebOrigin(state.RootUrl);
    for (int redirects = 0;; ++redirects) {
        // The account's password is for its own server only.
        const bool own = !home.empty() && WebOrigin(request.Url) == home;
        // Set anew in each round because the address may have changed: a first address elsewhere
        // goes out without credentials, and a redirect from there to the home origin gets them.
        request.UserName = own ? state.UserName : std::string();
        request.Password = own ? state.Password : std::string();
        WebReply reply = SendWebRequest(request);
        state.ResponseText = reply.Body;
        if (reply.Status >= 200 && reply.Status < 300) return reply;
        // With redirects at 5 a further redirect is a refusal like any other, so at most six
        // requests go out. A redirect without a Location is refused at once.
        if (!IsRedirect(reply.Status) || reply.Location.empty() || redirects == kMaxRedirects)
            throw HttpMailError(Refusal(method, request.Url, reply));
        // Location may be relative, and then it counts from the address just asked, not from
        // RootUrl.
        const std::string target = ResolveWebUrl(request.Url, reply.Location);
        if (target.empty() || WebOrigin(target) != home)
            throw HttpMailError(
                "The server sent " + method + " " + WebUrlForDisplay(request.Url) + " on to " +
                WebUrlForDisplay(target.empty() ? reply.Location : target) +
                ", another server; the request was not sent there with the account's password.");
        request.Url = target;
    }
}

bool HttpMailGetRoot(HttpMailState& state) {
    state.ResponseText.clear();
    if (state.UserName.empty()) return true;
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"Content-Type", "text/xml"}, {"Depth", "0"}, kUserAgent};
    // Asked twice, as clients of this dialect do; the first answer only opens the session.
    HttpMailRequest(state, "PROPFIND", state.RootUrl, headers, std::string(HttpMailRootBody));
    const WebReply reply =
        HttpMailRequest(state, "PROPFIND", state.RootUrl, headers, std::string(HttpMailRootBody));
    // Bytes up to 32 go from both ends, so a reply of blanks and line breaks alone counts as no
    // answer. The view points into reply.Body and is copied while that still exists.
    std::string_view text = reply.Body;
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32)
        text.remove_suffix(1);
    state.ResponseText = std::string(text);
    return !state.ResponseText.empty();
}

// Reads ResponseText as HttpMailGetRoot left it, so no other request may come between the two. The
// addresses are assigned only after the parse succeeded; a failure leaves them as they were.
bool HttpMailParseRoot(HttpMailState& state) {
    HttpMailRootUrls urls;
    try {
        urls = ParseHttpMailRoot(state.ResponseText);
    } catch (const HttpMailReplyError&) {
        if (state.Log) state.Log(kInvalidRootText);
        return false;
    }
    // Kept absolute: the later requests compare and send to them as they are.
    const auto absolute = [&state](const std::string& url) {
        // An address the reply left out stays empty here, and Absolute reports it once an
        // operation needs it.
        return url.empty() ? std::string() : ResolveWebUrl(state.RootUrl, url);
    };
    state.SendUrl = absolute(urls.SendUrl);
    state.SentItemsUrl = absolute(urls.SentItemsUrl);
    state.DeletedItemsUrl = absolute(urls.DeletedItemsUrl);
    state.MsgFolderRootUrl = absolute(urls.MsgFolderRootUrl);
    return true;
}

void HttpMailParseFolders(HttpMailState& state) {
    state.FolderList.clear();
    const std::string url = Absolute(state, state.MsgFolderRootUrl, "the folder list");
    try {
        state.FolderList = ParseHttpMailFolders(Propfind(state, url, HttpMailFolderListBody));
    } catch (const HttpMailReplyError& e) {
        throw HttpMailError("The folder list of " + WebUrlForDisplay(url) + " cannot be read: " + e.what());
    }
    // One folder without a usable address ends the whole operation. FolderList then still holds
    // the entries, the later ones with their addresses as the server wrote them.
    for (TFolderInfo& folder : state.FolderList)
        folder.Href = Absolute(state, folder.Href, "a folder");
}

// MailList is emptied before the request and filled last, so after an exception it is empty and
// not left over from another folder. The Href of an entry stays as the server wrote it;
// HttpMailRequest resolves a relative one against RootUrl.
void HttpMailParseMessageList(HttpMailState& state, const std::string& folderUrl) {
    state.MailList.clear();
    HttpMailMessageList list;
    try {
        list = ParseHttpMailMessages(Propfind(state, folderUrl, HttpMailMessageListBody), folderUrl);
    } catch (const HttpMailReplyError& e) {
        throw HttpMailError("The message list of " + WebUrlForDisplay(folderUrl) +
                            " cannot be read: " + e.what());
    }
    for (int i = 0; i < list.Skipped; ++i)
        if (state.Log) state.Log(kSkippedText + folderUrl);
    state.MailList = std::move(list.Mails);
}

std::string HttpMailGetMessage(HttpMailState& state, const std::string& href) {
    return HttpMailRequest(state, "GET", href, {}, {}).Body;
}

void HttpMailMoveMessages(HttpMailState& state, const std::vector<std::string>& names,
                          const std::string& sourceUrl, const std::string& targetUrl) {
    // The target travels in a header, which HttpMailRequest does not resolve, so it is made
    // absolute here.
    const std::string target = Absolute(state, targetUrl, "the deleted items");
    const WebReply reply = HttpMailRequest(
        state, "BMOVE", sourceUrl, {kUserAgent, {"Destination", target}, {"Content-Type", "text/xml"}},
        HttpMailMoveBody(names));
    // A 207 is a success for the request as a whole while single items may have failed, so its
    // body has to be read. Any other 2xx status counts as everything moved.
    if (reply.Status != 207) return;
    std::vector<std::string> failed;
    try {
        failed = HttpMailFailedItems(reply.Body);
    } catch (const HttpMailReplyError& e) {
        throw HttpMailError("The answer to BMOVE " + WebUrlForDisplay(sourceUrl) +
                            " cannot be read: " + e.what());
    }
    if (failed.empty()) return;
    std::string text = "The server did not move every message of " + WebUrlForDisplay(sourceUrl) + ":";
    for (const std::string& item : failed)
        text += " " + item + ";";
    // Every item was added with a semicolon behind it; the last one becomes the full stop.
    text.back() = '.';
    throw HttpMailError(text);
}

// Needs the SendUrl that HttpMailParseRoot sets; while it is empty, Absolute throws before
// anything is sent.
void HttpMailPostMessage(HttpMailState& state, bool saveInSent, const std::string& text) {
    const std::string url = Absolute(state, state.SendUrl, "sending mail");
    HttpMailRequest(state, "POST", url,
                    {{"SAVEINSENT", saveInSent ? "t" : "f"}, kUserAgent, {"Content-Type", "message/rfc821"}},
                    text);
}

} // namespace zora

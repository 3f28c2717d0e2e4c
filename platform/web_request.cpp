/*
 * Runs one blocking HTTP exchange on a libcurl handle of its own and works on addresses with
 * libcurl's URL parser. SendWebRequest sets the options and starts the transfer; during it the
 * callbacks fill a shared Transfer with headers and body and ask whether to cancel. A failed
 * transfer goes to Throw, which picks the exception; otherwise the status is added and the reply
 * handed out. The address functions at the end need no connection.
 */
#include "platform/web_request.h"

#include "platform/net_errors.h"

#include <algorithm>
#include <cctype>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/ssl.h>
#include <string_view>

namespace zora {

namespace {

using Easy = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using Url = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Requests may start on several threads at once; the flag lets one of them initialise libcurl
// while the others wait.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What the callbacks share through their user pointer. It lives on the stack of SendWebRequest and
// only borrows the request, so both must last until the transfer ends.
struct Transfer {
    const WebRequest* request = nullptr;
    WebReply reply;
    bool tooLarge = false;
};

std::size_t AppendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Tested before appending, so the body never grows past the limit; a body of exactly that size
    // still passes. Returning 0 makes libcurl stop with CURLE_WRITE_ERROR, and the flag tells
    // Throw why.
    if (t->reply.Body.size() + n > MaxWebReplySize) {
        t->tooLarge = true;
        return 0;
    }
    t->reply.Body.append(data, n);
    return n;
}

// Also takes off the line end that header lines carry. The casts are needed because isspace is
// undefined for negative char values.
std::string Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

// The name must be given in lower case, since only the line's characters are lowered. The colon
// must follow directly, so "Location-X: a" is not taken for "location".
bool HeaderIs(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') return false;
    return std::equal(name.begin(), name.end(), line.begin(), [](char lower, char c) {
        return std::tolower(static_cast<unsigned char>(c)) == lower;
    });
}

// Every reply of the exchange passes here (a challenge answered is a reply of
// its own): each status line starts the headers afresh.
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // The data is not zero-terminated, so its length has to come from the arguments.
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        const std::size_t code = line.find(' ');
        // In "HTTP/1.1 207 Multi-Status" the blanks are at 8 and 12, and the reason is what
        // follows the second. A status line without a second blank gives an empty reason.
        const std::size_t reason = code == std::string_view::npos ? code : line.find(' ', code + 1);
        t->reply.Reason = reason == std::string_view::npos ? "" : Trimmed(line.substr(reason + 1));
        t->reply.ContentType.clear();
        t->reply.Location.clear();
    } else if (HeaderIs(line, "content-type")) {
        // 13 is the length of "content-type:" with its colon, as 9 is for "location:" below.
        t->reply.ContentType = Trimmed(line.substr(13));
    } else if (HeaderIs(line, "location")) {
        t->reply.Location = Trimmed(line.substr(9));
    }
    // Any other number than the one received would make libcurl fail the transfer.
    return size * count;
}

// A result other than 0 ends the transfer with CURLE_ABORTED_BY_CALLBACK, which becomes
// NetCancelled. Without a Cancelled function the request just runs on.
int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->request->Cancelled && t->request->Cancelled() ? 1 : 0;
}

// The system's roots as every TLS connection of the program trusts them
// (SSL_CERT_FILE and SSL_CERT_DIR included), beside libcurl's own bundle.
CURLcode TrustSystemRoots(CURL*, void* sslContext, void*) {
    SSL_CTX_set_default_verify_paths(static_cast<SSL_CTX*>(sslContext));
    return CURLE_OK;
}

// Every path ends in an exception. The address goes through WebUrlForDisplay so that a password in
// it does not reach the message; libcurl's general text stands in when the error buffer is empty.
void Throw(CURLcode code, const Transfer& t, const char* detail) {
    const std::string what = t.request->Method + " " + WebUrlForDisplay(t.request->Url) + ": " +
                             (detail[0] != '\0' ? detail : curl_easy_strerror(code));
    switch (code) {
    case CURLE_ABORTED_BY_CALLBACK:
        throw NetCancelled("The request was cancelled (" + what + ").");
    case CURLE_OPERATION_TIMEDOUT:
        throw NetTimeout("The server did not answer in time (" + what + ").");
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CACERT_BADFILE:
        throw TlsError("The secure connection failed (" + what + ").");
    case CURLE_WRITE_ERROR:
        if (t.tooLarge) throw NetError("The server's reply is too large (" + what + ").");
        [[fallthrough]];
    default:
        throw NetError("The request failed (" + what + ").");
    }
}

// Gives a null pointer when the address does not parse. With no flags set, no scheme is guessed,
// so "a.org/x" fails.
Url ParsedUrl(const std::string& url) {
    Url u(curl_url(), curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
        return {nullptr, curl_url_cleanup};
    return u;
}

// The text belongs to libcurl, so it is copied and then freed with curl_free. A part that is
// absent comes back empty.
std::string UrlPart(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* value = nullptr;
    if (curl_url_get(u, part, &value, flags) != CURLUE_OK || value == nullptr) return {};
    std::string text(value);
    curl_free(value);
    return text;
}

} // namespace

WebReply SendWebRequest(const WebRequest& request) {
    GlobalInit();
    Easy easy(curl_easy_init(), curl_easy_cleanup);
    if (!easy) throw NetError("The request could not be prepared.");
    CURL* c = easy.get();
    Transfer t;
    t.request = &request;
    // Cleared beforehand, so that an empty buffer after a failure means libcurl had no detail to
    // give.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, TrustSystemRoots);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.ConnectTimeoutMs));
    // A server that sends nothing for the read time-out has stalled.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // The option takes whole seconds: 2500 ms becomes 2, and 500 ms would become 0, which switches
    // the check off, so 1 is the least.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, static_cast<long>(request.ReadTimeoutMs / 1000)));
    // Progress is called only while this is off.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, ReadHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
    if (request.Method == "GET") {
        curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.Method.c_str());
        // The explicit size lets a body with zero bytes in it go out whole. POSTFIELDS does not
        // copy, so the body must stay unchanged until the transfer ends.
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.Body.size()));
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.Body.data());
    }
    if (!request.UserName.empty()) {
        // With both methods allowed libcurl waits for the server's challenge and prefers Digest
        // when both are offered.
        curl_easy_setopt(c, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC | CURLAUTH_DIGEST));
        curl_easy_setopt(c, CURLOPT_USERNAME, request.UserName.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, request.Password.c_str());
    }
    HeaderList headers(nullptr, curl_slist_free_all);
    bool contentType = false;
    // Appending returns the head of the same list, so the old pointer is released before the
    // reset, which would otherwise free the list just extended. When appending fails, the old list
    // is still owned and gets freed.
    const auto add = [&headers](const std::string& line) {
        curl_slist* more = curl_slist_append(headers.get(), line.c_str());
        if (more == nullptr) throw NetError("The request could not be prepared.");
        (void)headers.release();
        headers.reset(more);
    };
    for (const auto& [name, value] : request.Headers) {
        if (name == "User-Agent") {
            curl_easy_setopt(c, CURLOPT_USERAGENT, value.c_str());
            continue;
        }
        contentType = contentType || name == "Content-Type";
        // "Depth" with "1" becomes "Depth: 1"; an empty value leaves "Depth:", the form by which
        // libcurl drops a header.
        add(name + ":" + (value.empty() ? "" : " " + value));
    }
    // Only the headers the caller names: none of libcurl's form defaults.
    if (!contentType && request.Method != "GET") add("Content-Type:");
    // Stops libcurl from announcing a larger body and waiting for the server's consent before
    // sending it.
    add("Expect:");
    // libcurl keeps only the pointer, so the list must outlive the transfer.
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    const CURLcode code = curl_easy_perform(c);
    if (code != CURLE_OK) Throw(code, t, error);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    t.reply.Status = static_cast<int>(status);
    // A member is not moved by itself on return; the explicit move spares a copy of a possibly
    // very large body.
    return std::move(t.reply);
}

std::string WebOrigin(const std::string& url) {
    const Url u = ParsedUrl(url);
    if (!u) return {};
    std::string scheme = UrlPart(u.get(), CURLUPART_SCHEME);
    std::string host = UrlPart(u.get(), CURLUPART_HOST);
    const std::string port = UrlPart(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    for (std::string* s : {&scheme, &host})
        std::transform(s->begin(), s->end(), s->begin(), [](unsigned char ch) { return std::tolower(ch); });
    if ((scheme != "http" && scheme != "https") || host.empty()) return {};
    return scheme + "://" + host + ":" + port;
}

std::string ResolveWebUrl(const std::string& base, const std::string& reference) {
    Url u = ParsedUrl(base);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, reference.c_str(), 0) != CURLUE_OK) return {};
    return UrlPart(u.get(), CURLUPART_URL);
}

std::string WebUrlForDisplay(const std::string& url) {
    const Url u = ParsedUrl(url);
    // Credentials cannot be cut out of an address that does not parse, so one with an "@" is
    // withheld whole.
    if (!u) return url.find('@') == std::string::npos ? url : "(an address that cannot be read)";
    curl_url_set(u.get(), CURLUPART_USER, nullptr, 0);
    curl_url_set(u.get(), CURLUPART_PASSWORD, nullptr, 0);
    return UrlPart(u.get(), CURLUPART_URL);
}

} // namespace zora

/*
 * Runs one blocking GET per call on a fresh libcurl handle. HttpFetch sets the handle up from the
 * options and passes a Transfer on its stack to the callbacks: Write counts the bytes, enforces
 * the cap and hands pieces to the sink, Progress asks the caller whether to go on. Each can stop
 * curl through its return value, and the flags left in Transfer let ErrorText tell a full cap from
 * a refusing sink. HttpGet takes the same path with a sink that gathers the body in a string.
 */
#include "platform/http_get.h"

#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace zora {

namespace {

struct Transfer {
    const std::function<bool(std::string_view)>* sink;
    const HttpOptions* options;
    std::int64_t received = 0;
    bool tooLarge = false;
    bool sinkStopped = false;
};

std::size_t Write(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // The piece is counted before it is passed on: with a cap of 1000 and two pieces of 600, the
    // second makes 1200 and never reaches the sink, which has the first 600 already. A failed
    // request can therefore leave part of a body behind.
    t->received += static_cast<std::int64_t>(n);
    if (t->options->maxBytes > 0 && t->received > t->options->maxBytes) {
        t->tooLarge = true;
        return 0; // curl stops with a write error
    }
    // The view points into curl's buffer and holds only during the call, so a sink has to copy
    // what it keeps.
    if (!(*t->sink)(std::string_view(data, n))) {
        t->sinkStopped = true;
        return 0;
    }
    return n;
}

// curl hands over the expected total before the bytes received, while the caller's function takes
// them the other way round. A nonzero result ends the transfer as CURLE_ABORTED_BY_CALLBACK.
int Progress(void* user, curl_off_t expected, curl_off_t received, curl_off_t, curl_off_t) {
    const auto* t = static_cast<Transfer*>(user);
    return t->options->progress(received, expected) ? 0 : 1;
}

std::string ProxyUrl(const TIdSocksInfo& proxy) {
    const char* scheme = proxy.Version == svSocks4    ? "socks4://"
                         : proxy.Version == svSocks4A ? "socks4a://"
                                                      : "socks5h://"; // the proxy resolves names
    return scheme + proxy.Host + ":" + std::to_string(proxy.Port);
}

std::string ErrorText(CURLcode code, const Transfer& t, long status, const char* detail) {
    const auto mb = [](std::int64_t bytes) { return std::to_string(bytes / (1024 * 1024)); };
    switch (code) {
    case CURLE_HTTP_RETURNED_ERROR:
        return "The server answered with status " + std::to_string(status) + ".";
    case CURLE_OPERATION_TIMEDOUT:
        return "The server did not answer in time.";
    case CURLE_TOO_MANY_REDIRECTS:
        return "The address was redirected too often.";
    case CURLE_UNSUPPORTED_PROTOCOL:
        return "Only http and https addresses can be read.";
    case CURLE_ABORTED_BY_CALLBACK:
        return "The download was stopped.";
    case CURLE_FILESIZE_EXCEEDED:
        return "The document is larger than " + mb(t.options->maxBytes) + " MB.";
    // curl reports both refusals by Write with this one code, so the flags decide the message.
    case CURLE_WRITE_ERROR:
        if (t.tooLarge) return "The document is larger than " + mb(t.options->maxBytes) + " MB.";
        if (t.sinkStopped) return "The download could not be stored.";
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return std::string("The server's certificate could not be verified: ") + detail;
    case CURLE_PARTIAL_FILE:
        return "The connection closed before the whole document arrived.";
    default:
        break;
    }
    return std::string(*detail != '\0' ? detail : curl_easy_strerror(code));
}

} // namespace

HttpReply HttpFetch(const std::string& url, const HttpOptions& options,
                    const std::function<bool(std::string_view)>& sink) {
    HttpReply reply;
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        reply.error = "The network library could not be started.";
        return reply;
    }
    Transfer transfer{&sink, &options};
    char detail[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, detail);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, options.maxRedirects);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, ""); // what the library can decode
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeouts.connect.count()));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeouts.total.count()));
    if (options.stall.count() > 0) {
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
        // curl counts in whole seconds: 2500 ms becomes 2, and 400 ms is raised to 1 because 0
        // would switch the check off.
        curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, static_cast<long>(options.stall.count() / 1000)));
    }
    // This turns away a body whose announced length is over the cap; Write catches one that
    // announces no length or grows when unpacked.
    if (options.maxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    if (options.proxy.Version != svNoSocks) {
        const std::string proxy = ProxyUrl(options.proxy);
        curl_easy_setopt(c, CURLOPT_PROXY, proxy.c_str());
        if (options.proxy.Authentication == saUsernamePassword) {
            curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, options.proxy.Username.c_str());
            curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, options.proxy.Password.c_str());
        }
    }
    // Without this a 404 would count as success and its error page would go to the sink.
    curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, Write);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (options.progress) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, Progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
    }
    const CURLcode code = curl_easy_perform(c);
    // Asked for after a failure too, as ErrorText puts the status in its message.
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &reply.status);
    // The text belongs to the handle, so it is copied into the reply before the handle is freed on
    // return.
    const char* type = nullptr;
    if (curl_easy_getinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
        reply.contentType = type;
    reply.ok = code == CURLE_OK;
    if (!reply.ok) reply.error = ErrorText(code, transfer, reply.status, detail);
    return reply;
}

std::optional<std::string> HttpGet(const std::string& url, const HttpTimeouts& timeouts) {
    std::string body;
    HttpOptions options;
    options.timeouts = timeouts;
    const HttpReply reply = HttpFetch(url, options, [&body](std::string_view piece) {
        body.append(piece);
        return true;
    });
    if (!reply.ok) return std::nullopt;
    return body;
}

} // namespace zora

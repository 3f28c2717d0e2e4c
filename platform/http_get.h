#pragma once
// HTTP(S) GET with time-outs: whole pages the program reads at start-up, and
// downloads that stream to a sink with a size cap, a stall time-out, a SOCKS
// proxy and a progress callback that can stop them. Only http and https, also
// after a redirect; certificates and host names are always checked.

#include "platform/socks.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zora {

struct HttpTimeouts {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds total{10000}; // the whole request, so a silent server cannot stall the caller
};

struct HttpOptions {
    HttpTimeouts timeouts;
    // Fails when no byte arrived for this long (whole seconds); 0: not checked.
    std::chrono::milliseconds stall{0};
    // Fails once more bytes than this arrived (after decompression); 0: no cap.
    std::int64_t maxBytes = 0;
    long maxRedirects = 5;
    // svNoSocks: direct, or as the environment's proxy variables say.
    TIdSocksInfo proxy;
    // Called now and then with the bytes received and expected (0: unknown);
    // false stops the request.
    std::function<bool(std::int64_t received, std::int64_t expected)> progress;
};

struct HttpReply {
    bool ok = false;
    long status = 0;         // the last response's, 0 when none came
    std::string contentType; // its Content-Type value
    std::string error;       // why not ok, in words for the user
};

// Streams the body of a 2xx response into `sink`; a false from the sink stops
// the request (it then fails).
HttpReply HttpFetch(const std::string& url, const HttpOptions& options,
                    const std::function<bool(std::string_view)>& sink);

// The body of a successful (2xx) response; nothing on any failure: no
// connection, a time-out, an HTTP error, an address that is not http or https.
std::optional<std::string> HttpGet(const std::string& url, const HttpTimeouts& timeouts = {});

} // namespace zora

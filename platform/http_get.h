#pragma once
// A plain HTTP(S) GET with time-outs, for pages the program reads at start-up.

#include <chrono>
#include <optional>
#include <string>

namespace zora {

struct HttpTimeouts {
    std::chrono::milliseconds connect{5000};
    std::chrono::milliseconds total{10000}; // the whole request, so a silent server cannot stall the caller
};

// The body of a successful (2xx) response; nothing on any failure: no
// connection, a time-out, an HTTP error, an address that is not http or https.
std::optional<std::string> HttpGet(const std::string& url, const HttpTimeouts& timeouts = {});

} // namespace zora

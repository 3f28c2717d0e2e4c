#pragma once
// One HTTP(S) request with any method (GET, POST and the WebDAV ones), on
// libcurl. Redirects are not followed: the caller decides where a request may
// go with which credentials. https checks the server's chain against the
// system's trusted roots and its name, with TLS 1.2 or newer; only http and
// https addresses are accepted.

#include "platform/transport.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zora {

struct WebRequest {
    std::string Method = "GET";
    std::string Url;
    // Sent as given; a header with an empty value removes one libcurl would add.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Body; // sent as it is, byte for byte, when not empty
    // The server's Basic or Digest challenge is answered with these; empty
    // user name: no credentials at all.
    std::string UserName;
    std::string Password;
    int ConnectTimeoutMs = IdConnectTimeoutDefault;
    // The request fails when no byte came for this long.
    int ReadTimeoutMs = IdReadTimeoutDefault;
    // Asked while the request runs; true ends it with NetCancelled.
    std::function<bool()> Cancelled;
};

struct WebReply {
    int Status = 0;
    std::string Reason; // the status line's text, "Multi-Status"
    std::string ContentType;
    std::string Location;
    std::string Body; // the bytes as they came
};

// A reply is larger than this: the request fails rather than fill the memory.
inline constexpr std::size_t MaxWebReplySize = std::size_t{512} * 1024 * 1024;

// Throws NetError (a bad address, no connection, a reply cut short or too
// large), NetTimeout, NetCancelled or TlsError; any status is a reply.
WebReply SendWebRequest(const WebRequest& request);

// The scheme, host and port of an http or https address (the port filled in
// from the scheme), lower case; empty for anything else.
std::string WebOrigin(const std::string& url);
// The reference (absolute, or relative to base) as an absolute address;
// empty when it cannot be one.
std::string ResolveWebUrl(const std::string& base, const std::string& reference);
// The address without a user name or password in it, for the log.
std::string WebUrlForDisplay(const std::string& url);

} // namespace zora

/*
 * Asks a SOCKS proxy, over an already connected socket, to open a connection to the target.
 * SocksNegotiate picks the version and runs the whole exchange against one Deadline; Socks4 does
 * it in one request and reply, Socks5 agrees on a login method first and may call Socks5Login.
 * Replies are read to their exact length, because the next byte on the socket already belongs to
 * the target's stream. Refusals and malformed replies leave as SocksError.
 */
#include "platform/socks.h"

#include "platform/deadline.h"
#include "platform/net_errors.h"

#include <arpa/inet.h>
#include <cstdint>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace zora {

namespace {

// High byte first, as the protocol wants: port 993 is 0x03E1 and becomes 03 E1.
void AppendPort(std::string& out, int port) {
    out += static_cast<char>((port >> 8) & 0xFF);
    out += static_cast<char>(port & 0xFF);
}

std::string Target(const std::string& host, int port) {
    return host + ":" + std::to_string(port);
}

// The IPv4 address of host as 4 bytes, resolved here for SOCKS 4.
std::string ResolveIPv4(const std::string& host) {
    addrinfo hints{};
    // One socket type keeps getaddrinfo from listing each address several times; only the first
    // entry is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr) {
        throw SocksError("SOCKS 4 needs an IPv4 address for \"" + host +
                         "\", which could not be resolved: " + ::gai_strerror(rc));
    }
    const auto* sin = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    std::string bytes(reinterpret_cast<const char*>(&sin->sin_addr.s_addr), 4);
    ::freeaddrinfo(found);
    return bytes;
}

// Accepts only a dotted literal and looks nothing up; bytes stays untouched on false.
bool ParseIPv4(const std::string& host, std::string& bytes) {
    in_addr addr{};
    if (::inet_pton(AF_INET, host.c_str(), &addr) != 1) return false;
    bytes.assign(reinterpret_cast<const char*>(&addr.s_addr), 4);
    return true;
}

bool ParseIPv6(const std::string& host, std::string& bytes) {
    in6_addr addr{};
    if (::inet_pton(AF_INET6, host.c_str(), &addr) != 1) return false;
    bytes.assign(reinterpret_cast<const char*>(addr.s6_addr), 16);
    return true;
}

// Sends a single request and reads a reply of eight bytes. A literal address goes out in the same
// form for both variants; only a host name makes 4 and 4A differ.
void Socks4(TcpSocket& proxy, const TIdSocksInfo& socks, const std::string& host, int port,
            Deadline& deadline) {
    const bool variantA = socks.Version == svSocks4A;
    std::string address;
    std::string v6;
    if (ParseIPv6(host, v6)) throw SocksError("SOCKS 4 cannot reach the IPv6 address " + host + ".");
    const bool literal = ParseIPv4(host, address);
    if (!literal) address = variantA ? std::string("\0\0\0\1", 4) : ResolveIPv4(host);

    std::string request = "\x04\x01";
    AppendPort(request, port);
    request += address;
    request += socks.Username;
    request += '\0';
    // For example.org, port 143 and user "u" the request is 04 01 00 8F 00 00 00 01, then "u",
    // NUL, "example.org", NUL.
    if (variantA && !literal) {
        request += host;
        request += '\0';
    }
    proxy.SendAll(request, deadline.RemainingMs());

    unsigned char reply[8];
    proxy.ReceiveExact(reinterpret_cast<char*>(reply), sizeof reply, deadline.RemainingMs());
    // The reply carries version 0 by the protocol; 4 is accepted as well. The last six bytes are
    // read but not used.
    if (reply[0] != 0 && reply[0] != 4)
        throw SocksError("The SOCKS 4 proxy sent a reply that is not SOCKS 4.");
    switch (reply[1]) {
    case 90:
        return;
    case 92:
        throw SocksError("The SOCKS 4 proxy refused " + Target(host, port) + ": it could not reach identd.");
    case 93:
        throw SocksError("The SOCKS 4 proxy refused " + Target(host, port) +
                         ": identd reported another user.");
    default:
        throw SocksError("The SOCKS 4 proxy refused or could not reach " + Target(host, port) + ".");
    }
}

const char* Socks5ReplyText(unsigned code) {
    switch (code) {
    case 1:
        return "general SOCKS server failure";
    case 2:
        return "connection not allowed by ruleset";
    case 3:
        return "network unreachable";
    case 4:
        return "host unreachable";
    case 5:
        return "connection refused";
    case 6:
        return "TTL expired";
    case 7:
        return "command not supported";
    case 8:
        return "address type not supported";
    default:
        return "unknown error";
    }
}

// Runs only after the proxy has chosen method 2. User "ann" with password "pw" is sent as 01 03
// "ann" 02 "pw", eight bytes.
void Socks5Login(TcpSocket& proxy, const TIdSocksInfo& socks, Deadline& deadline) {
    // Each length travels in one byte, so 256 would be sent as 0 and shift everything after it.
    if (socks.Username.size() > 255 || socks.Password.size() > 255)
        throw SocksError("The SOCKS 5 user name and password must each be at most 255 bytes.");
    std::string login = "\x01";
    login += static_cast<char>(socks.Username.size());
    login += socks.Username;
    login += static_cast<char>(socks.Password.size());
    login += socks.Password;
    proxy.SendAll(login, deadline.RemainingMs());
    unsigned char status[2];
    proxy.ReceiveExact(reinterpret_cast<char*>(status), sizeof status, deadline.RemainingMs());
    if (status[1] != 0) throw SocksError("The SOCKS 5 proxy refused the user name or password.");
}

// Three rounds on the same deadline: the choice of a login method, the login if chosen, then the
// connect request with its reply.
void Socks5(TcpSocket& proxy, const TIdSocksInfo& socks, const std::string& host, int port,
            Deadline& deadline) {
    const bool withLogin = socks.Authentication == saUsernamePassword;
    // Offers "no login" (0) and, with a login set, "user name and password" (2). The explicit
    // lengths keep the zero bytes from ending the strings.
    proxy.SendAll(withLogin ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3),
                  deadline.RemainingMs());
    unsigned char choice[2];
    proxy.ReceiveExact(reinterpret_cast<char*>(choice), sizeof choice, deadline.RemainingMs());
    if (choice[0] != 5) throw SocksError("The proxy did not answer as a SOCKS 5 proxy.");
    // The proxy may choose 0 although a login was offered; then the name and password are never
    // sent. A choice of 2 that was not offered falls through to the error, as does the 255 that
    // means no method suits.
    if (choice[1] == 2 && withLogin) {
        Socks5Login(proxy, socks, deadline);
    } else if (choice[1] != 0) {
        throw SocksError(withLogin
                             ? "The SOCKS 5 proxy accepts neither a login by user name and password nor "
                               "none."
                             : "The SOCKS 5 proxy requires a login; set a user name and password for it.");
    }

    std::string request = "\x05\x01";
    // The reserved byte is added on its own, since a zero inside the literal above would be taken
    // as its end.
    request += '\0';
    std::string bytes;
    // Literals are tried first so that they travel as raw addresses; whatever else remains is sent
    // as a name for the proxy to resolve.
    if (ParseIPv4(host, bytes)) {
        request += '\x01';
        request += bytes;
    } else if (ParseIPv6(host, bytes)) {
        request += '\x04';
        request += bytes;
    } else {
        // The name's length is a single byte too, and an empty name gives the proxy nothing to
        // resolve.
        if (host.empty() || host.size() > 255)
            throw SocksError("The host name \"" + host + "\" cannot be sent to a SOCKS 5 proxy.");
        request += '\x03';
        request += static_cast<char>(host.size());
        request += host;
    }
    AppendPort(request, port);
    proxy.SendAll(request, deadline.RemainingMs());

    unsigned char head[4];
    proxy.ReceiveExact(reinterpret_cast<char*>(head), sizeof head, deadline.RemainingMs());
    if (head[0] != 5) throw SocksError("The proxy did not answer as a SOCKS 5 proxy.");
    if (head[1] != 0) {
        throw SocksError("The SOCKS 5 proxy could not connect to " + Target(host, port) + ": " +
                         Socks5ReplyText(head[1]) + ".");
    }
    // Must still be taken off the socket, or the caller would read it as the target's first bytes.
    std::size_t rest = 0; // the bound address and port, which we do not need
    switch (head[3]) {
    case 1:
        rest = 4 + 2;
        break;
    case 4:
        rest = 16 + 2;
        break;
    case 3: {
        unsigned char len = 0;
        proxy.ReceiveExact(reinterpret_cast<char*>(&len), 1, deadline.RemainingMs());
        // The name plus two port bytes; at most 255 + 2 = 257, which fits into skip.
        rest = len + 2u;
        break;
    }
    default:
        throw SocksError("The SOCKS 5 proxy sent a reply with an unknown address type.");
    }
    char skip[258];
    proxy.ReceiveExact(skip, rest, deadline.RemainingMs());
}

} // namespace

void SocksNegotiate(TcpSocket& proxy, const TIdSocksInfo& socks, const std::string& host, int port,
                    int timeoutMs) {
    Deadline deadline(timeoutMs);
    try {
        switch (socks.Version) {
        case svNoSocks:
            return;
        case svSocks4:
        case svSocks4A:
            Socks4(proxy, socks, host, port, deadline);
            return;
        case svSocks5:
            Socks5(proxy, socks, host, port, deadline);
            return;
        }
    } catch (const NetTimeout&) {
        // Replaces the socket's general text with one that names the proxy as the silent party.
        // Other errors pass unchanged.
        throw NetTimeout("The SOCKS proxy " + proxy.PeerName() + " did not answer in time.");
    }
}

} // namespace zora

#pragma once
// A small SOCKS 4 and 4A proxy on loopback for the tests: dante refuses the
// 4A form (the proxy resolves the name), so this one serves both. It relays
// one session at a time and stops with the object.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zora::test {

class Socks4Peer {
public:
    Socks4Peer();
    Socks4Peer(const Socks4Peer&) = delete;
    Socks4Peer& operator=(const Socks4Peer&) = delete;
    ~Socks4Peer();

    int port() const { return port_; }
    // What each request asked for: "4 127.0.0.1:110 user" or "4A localhost:110 user".
    std::vector<std::string> Requests();

private:
    void Run();
    void Serve(int client);

    int listenFd_ = -1;
    int stopFd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace zora::test

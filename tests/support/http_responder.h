#pragma once
// A tiny HTTP server on loopback for tests of the program's page reads: it
// answers every request with one fixed reply, or keeps the connection open
// and says nothing.

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace zora::test {

class HttpResponder {
public:
    // status 0: accept and never answer.
    HttpResponder(int status, std::string body);
    ~HttpResponder();
    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;
    int Requests() const { return requests_; }
    // The first line of the last request ("GET /files/Version.html HTTP/1.1").
    std::string LastRequestLine() const;

private:
    void Serve();

    int listener_ = -1;
    int port_ = 0;
    int status_;
    std::string body_;
    std::atomic<int> requests_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::string lastRequest_;
    std::thread thread_;
};

} // namespace zora::test

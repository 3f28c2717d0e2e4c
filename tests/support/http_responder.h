#pragma once
// A tiny HTTP server on loopback for tests of the program's page reads: it
// answers every request with one fixed reply, or serves a few files by path,
// or keeps the connection open and says nothing. It notes every request.

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zora::test {

class HttpResponder {
public:
    // status 0: accept and never answer.
    HttpResponder(int status, std::string body);
    // One file a path ("/news.css"): its content type and bytes; any other
    // path gets 404. A file may also come with another status (0: never
    // answered), header lines of its own ("Location: /x\r\n"), or cut off:
    // the connection closes halfway through the length it announced.
    struct File {
        File(std::string type_, std::string body_, int status_ = 200, std::string headers_ = {},
             bool cutOff_ = false)
            : type(std::move(type_)), body(std::move(body_)), status(status_), headers(std::move(headers_)),
              cutOff(cutOff_) {}
        std::string type;
        std::string body;
        int status;
        std::string headers;
        bool cutOff;
    };
    explicit HttpResponder(std::map<std::string, File> files);
    ~HttpResponder();
    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    // "http://127.0.0.1:<port>/"
    std::string BaseUrl() const;
    int Requests() const { return requests_; }
    // The first line of the last request ("GET /files/Version.html HTTP/1.1").
    std::string LastRequestLine() const;
    // The first line of every request, in order.
    std::vector<std::string> RequestLines() const;

private:
    void Serve();

    int listener_ = -1;
    int port_ = 0;
    int status_;
    std::string body_;
    std::map<std::string, File> files_;
    bool byPath_ = false;
    std::atomic<int> requests_{0};
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requestLines_;
    std::thread thread_;
};

} // namespace zora::test

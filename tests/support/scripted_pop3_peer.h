#pragma once
// A POP3 server on loopback that answers every command from a fixed table,
// for replies no real server sends (a broken UIDL listing, say). Commands
// without an entry get "-ERR"; QUIT ends the session.

#include <functional>
#include <map>
#include <string>
#include <thread>

namespace zora::test {

class ScriptedPop3Peer {
public:
    // replies: the command's first word in upper case -> the whole reply, CR LF
    // lines. onCommand, when given, sees each such word before it is answered.
    explicit ScriptedPop3Peer(std::map<std::string, std::string> replies,
                              std::function<void(const std::string&)> onCommand = {});
    ~ScriptedPop3Peer();
    ScriptedPop3Peer(const ScriptedPop3Peer&) = delete;
    ScriptedPop3Peer& operator=(const ScriptedPop3Peer&) = delete;

    int Port() const { return port_; }

private:
    void Serve();

    std::map<std::string, std::string> replies_;
    std::function<void(const std::string&)> onCommand_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

} // namespace zora::test

#pragma once
// One running instance per user. The first process of a user holds a lock
// file in the user's instance folder for its whole life; a later start finds
// the lock taken and hands its command line over a Unix domain socket to the
// running process, which acts on it and answers when done.
//
// The instance folder is $XDG_RUNTIME_DIR/zora-mail, or /tmp/zora-mail-<uid>
// without that variable: created with mode 0700 and used only when it is the
// user's own folder with no access for others. Sockets have mode 0600, and
// each end checks that the other runs as the same user.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zora {

// The user's instance folder, created when missing. Throws std::runtime_error
// when it cannot be created or is not the user's own private folder.
std::string InstanceFolder();

class InstanceLock {
public:
    // Tries to take the lock without waiting. Throws std::runtime_error when
    // the instance folder or the lock file cannot be used.
    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True for the first instance: this process holds the lock.
    bool Held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

// One received hand-over: its text, and the answer the sender waits for.
class HandOverConnection {
public:
    HandOverConnection(int fd, std::string text) : fd_(fd), text_(std::move(text)) {}
    ~HandOverConnection();
    HandOverConnection(HandOverConnection&& other) noexcept;
    HandOverConnection& operator=(HandOverConnection&&) = delete;
    HandOverConnection(const HandOverConnection&) = delete;

    const std::string& Text() const { return text_; }
    // Tells the sender that the text has been acted on (also done on destruction).
    void Acknowledge();

private:
    int fd_;
    std::string text_;
};

// The listening end, named for this process inside the instance folder.
class HandOverServer {
public:
    // Throws std::runtime_error when the socket cannot be made.
    HandOverServer();
    ~HandOverServer();
    HandOverServer(const HandOverServer&) = delete;
    HandOverServer& operator=(const HandOverServer&) = delete;

    // Becomes readable when a sender waits.
    int Descriptor() const { return fd_; }
    const std::string& Path() const { return path_; }

    // Takes one waiting sender and reads its text up to the NUL. Nothing when
    // none waits, or when the sender runs as another user, sends more than
    // kMaxHandOverBytes or stops sending for longer than a second.
    std::optional<HandOverConnection> Accept();

private:
    int fd_ = -1;
    std::string path_;
};

inline constexpr std::size_t kMaxHandOverBytes = 1 << 20;

// True when the path names a socket that a HandOverServer of this user
// would use: a direct entry of the instance folder.
bool IsHandOverPath(std::string_view path);

enum class HandOverResult {
    Done,       // the receiver has acted on the text
    NoListener, // no running instance there: not a hand-over path, or a socket left by an ended one
    NoAnswer,   // a listener of another user, or no answer within the time
};

// Sends the text with a NUL after it and waits until the receiver has acted on it.
HandOverResult SendHandOver(const std::string& path, std::string_view text,
                            std::chrono::milliseconds timeout);

} // namespace zora

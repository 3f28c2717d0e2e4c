#pragma once
// A blocking-style TCP socket with a time-out on every wait. Another thread
// may Cancel() it at any time: a wait in progress (connect, read, write)
// ends at once with NetCancelled and the peer sees the connection shut down.
// Only the owning thread closes the socket.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>

namespace zora {

enum TIdIPVersion { Id_IPv4, Id_IPv6 };

class TcpSocket {
public:
    TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;
    ~TcpSocket();

    // Resolves host (a name or an address literal) for the given IP version
    // and connects to the first address that answers, all within timeoutMs.
    void Connect(const std::string& host, int port, TIdIPVersion version, int timeoutMs);

    // Bytes read (> 0), 0 when the peer closed, -1 when nothing came within
    // timeoutMs (negative: no limit).
    long Receive(char* buffer, std::size_t size, int timeoutMs);
    // Exactly size bytes within timeoutMs; the peer closing first is a NetError.
    void ReceiveExact(char* buffer, std::size_t size, int timeoutMs);
    void SendAll(std::string_view bytes, int timeoutMs);

    // Waits for the socket to become readable (data, end or error) or
    // writable; false on time-out. Throws NetCancelled when cancelled.
    bool WaitReadable(int timeoutMs);
    bool WaitWritable(int timeoutMs);

    // Any thread.
    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // Owning thread only.
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // "host:port" of the last Connect, for error texts.
    const std::string& PeerName() const { return peerName_; }

private:
    bool Wait(short events, int timeoutMs);
    void ThrowIfCancelled() const;

    int fd_ = -1;
    int wakeFd_ = -1; // eventfd written by Cancel()
    std::atomic<bool> cancelled_{false};
    std::mutex fdMutex_; // Cancel() against Close()
    std::string peerName_;
};

} // namespace zora

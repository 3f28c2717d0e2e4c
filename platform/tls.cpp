/*
 * Runs a TLS client over a TcpSocket with OpenSSL, checking the server's certificate against its
 * host name or address. A session takes a shared context on construction, Handshake creates the
 * SSL object, and only then may Receive, SendAll and WaitReadable be used. These loops all work
 * alike: empty OpenSSL's error queue, try the operation, let WaitAsAsked wait for what OpenSSL
 * needs, and try again until the deadline. The context cache is shared by all sessions and guarded
 * by a mutex.
 */
#include "platform/tls.h"

#include "platform/deadline.h"
#include "platform/net_errors.h"

#include <arpa/inet.h>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <tuple>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace zora {

// Owns the SSL object and one reference to the shared context; SSL_CTX_free gives back just that
// reference. The host is kept for error texts.
struct TlsSession::State {
    SSL_CTX* ctx = nullptr;
    SSL* ssl = nullptr;
    std::string host;
    ~State() {
        if (ssl != nullptr) SSL_free(ssl);
        if (ctx != nullptr) SSL_CTX_free(ctx);
    }
};

namespace {

bool IsAddressLiteral(const std::string& host) {
    unsigned char buf[16];
    return ::inet_pton(AF_INET, host.c_str(), buf) == 1 || ::inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

// The reason of the first error in OpenSSL's queue, and the queue emptied.
unsigned long TakeError(std::string& text) {
    // Peeks at the oldest entry, which is nearest to the cause, before the rest is thrown away.
    // The code is 0 when the queue was empty.
    const unsigned long code = ERR_peek_error();
    const char* reason = code != 0 ? ERR_reason_error_string(code) : nullptr;
    text = reason != nullptr ? reason : "unknown error";
    ERR_clear_error();
    return code;
}

bool IsOldProtocolRefusal(unsigned long code) {
    // Reason numbers are unique only within one library, so the library is checked first.
    if (ERR_GET_LIB(code) != ERR_LIB_SSL) return false;
    switch (ERR_GET_REASON(code)) {
    case SSL_R_UNSUPPORTED_PROTOCOL:
    case SSL_R_TLSV1_ALERT_PROTOCOL_VERSION:
    case SSL_R_NO_PROTOCOLS_AVAILABLE:
    case SSL_R_WRONG_SSL_VERSION:
    case SSL_R_VERSION_TOO_LOW:
        return true;
    default:
        return false;
    }
}

// What OpenSSL's error code asks for: waiting until the socket is ready
// (false on time-out), or nothing to wait for.
enum class Wait { Ready, TimedOut, Failed };

// The direction follows OpenSSL's wish, not the caller's: a write may have to read first, and the
// reverse. Failed also covers an orderly close, which the callers tell apart by err. A cancel
// during the wait leaves as NetCancelled.
Wait WaitAsAsked(TcpSocket& socket, int err, const Deadline& deadline) {
    if (err == SSL_ERROR_WANT_READ)
        return socket.WaitReadable(deadline.RemainingMs()) ? Wait::Ready : Wait::TimedOut;
    if (err == SSL_ERROR_WANT_WRITE)
        return socket.WaitWritable(deadline.RemainingMs()) ? Wait::Ready : Wait::TimedOut;
    return Wait::Failed;
}

// The caller owns the one reference returned. The extra root file adds to the default places and
// does not replace them.
SSL_CTX* NewContext(const TlsOptions& options) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr) throw TlsError("Could not set up TLS.");
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    // A peer that drops the connection without a TLS close message then reads as a normal end
    // instead of an error.
    SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    SSL_CTX_set_default_verify_paths(ctx);
    if (!options.RootCertFile.empty() &&
        SSL_CTX_load_verify_locations(ctx, options.RootCertFile.c_str(), nullptr) != 1) {
        ERR_clear_error();
        SSL_CTX_free(ctx);
        throw TlsError("Could not load the trusted certificates of \"" + options.RootCertFile + "\".");
    }
    return ctx;
}

// What the trust store of a context was built from: the places OpenSSL's
// default paths name and the extra file, with its size and time, so that a
// changed file or setting builds a new one.
using ContextKey = std::tuple<std::string, std::string, std::string, long long, long long, long long>;

ContextKey KeyOf(const TlsOptions& options) {
    const char* file = std::getenv(X509_get_default_cert_file_env());
    const char* dir = std::getenv(X509_get_default_cert_dir_env());
    struct stat st {};
    // Without an extra file, or when it cannot be inspected, size and times count as zero.
    if (options.RootCertFile.empty() || ::stat(options.RootCertFile.c_str(), &st) != 0) st = {};
    return {file != nullptr ? file : "", dir != nullptr ? dir : "", options.RootCertFile,
            static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
            static_cast<long long>(st.st_mtim.tv_nsec)};
}

// Loading the system's trusted roots takes tens of milliseconds, so every
// connection with the same trust shares one context (which OpenSSL allows
// across threads once it is set up). A context no session uses is kept for
// the next connection.
class SharedContexts {
public:
    // OpenSSL is set up first, so that its clean-up at exit comes after ours.
    SharedContexts() { OPENSSL_init_ssl(0, nullptr); }
    // The map holds owned raw pointers, so a copy would release each of them twice.
    SharedContexts(const SharedContexts&) = delete;
    SharedContexts& operator=(const SharedContexts&) = delete;
    // Drops the cache's own references; a session still alive keeps its context through the one it
    // took.
    ~SharedContexts() {
        for (const auto& entry : contexts_)
            SSL_CTX_free(entry.second);
    }

    // A new reference to the context for these options.
    SSL_CTX* For(const TlsOptions& options) {
        ContextKey key = KeyOf(options);
        // Held while a context is built, so that two threads with the same options do not both
        // load the roots.
        const std::lock_guard lock(mutex_);
        auto it = contexts_.find(key);
        if (it == contexts_.end()) {
            // Built before old entries go: if this throws, the cache is unchanged.
            SSL_CTX* ctx = NewContext(options);
            // One built from an older state of the same places is not asked for again.
            std::erase_if(contexts_, [&key](const auto& entry) {
                // Same places but not the same key means that size or time differs, as when a root
                // file grows from 1200 to 1500 bytes. Sessions still using the old context keep it
                // alive by their own reference.
                const bool stale = std::get<0>(entry.first) == std::get<0>(key) &&
                                   std::get<1>(entry.first) == std::get<1>(key) &&
                                   std::get<2>(entry.first) == std::get<2>(key);
                if (stale) SSL_CTX_free(entry.second);
                return stale;
            });
            it = contexts_.emplace(std::move(key), ctx).first;
        }
        // This reference belongs to the caller, apart from the one the map keeps; State's
        // destructor gives it back.
        SSL_CTX_up_ref(it->second);
        return it->second;
    }

private:
    std::mutex mutex_;
    std::map<ContextKey, SSL_CTX*> contexts_;
};

} // namespace

// Keeps a reference to the socket, which must outlive the session.
TlsSession::TlsSession(TcpSocket& socket, const TlsOptions& options)
    : state_(std::make_unique<State>()), socket_(socket) {
    // Created by the first session and shared by all later ones; the language makes this first
    // creation thread-safe.
    static SharedContexts contexts;
    state_->ctx = contexts.For(options);
}

TlsSession::~TlsSession() = default;

// Needs a connected socket and is meant for one call per session, as it stores a new SSL object
// without looking at an earlier one.
void TlsSession::Handshake(const std::string& host, int timeoutMs) {
    state_->host = host;
    ERR_clear_error();
    SSL* ssl = SSL_new(state_->ctx);
    if (ssl == nullptr) throw TlsError("Could not set up TLS.");
    state_->ssl = ssl;
    // Partial writes let SendAll count progress record by record; the other mode allows a retried
    // write to come from a different buffer address.
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    SSL_set_fd(ssl, socket_.Fd());
    // An address is compared with the certificate's IP entries. Only a name is sent to the server
    // as well, since that extension does not carry addresses.
    if (IsAddressLiteral(host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl, host.c_str());
        SSL_set1_host(ssl, host.c_str());
    }

    Deadline deadline(timeoutMs);
    for (;;) {
        // SSL_get_error also looks at this thread's error queue, so a leftover entry could make a
        // harmless result look like a failure.
        ERR_clear_error();
        const int rc = SSL_connect(ssl);
        if (rc == 1) return;
        const int err = SSL_get_error(ssl, rc);
        const Wait wait = WaitAsAsked(socket_, err, deadline);
        if (wait == Wait::Ready) continue;
        if (wait == Wait::TimedOut) throw NetTimeout("The TLS handshake with " + host + " timed out.");
        std::string reason;
        const unsigned long code = TakeError(reason);
        // The causes are tested from the most specific to the most general. A cancel comes first,
        // because its shutdown breaks the handshake and would otherwise be blamed on the server.
        if (socket_.Cancelled()) throw NetCancelled("The connection was cancelled.");
        const long verify = SSL_get_verify_result(ssl);
        // Gives the exact reason, such as an expired certificate, where the error queue only says
        // that verification failed.
        if (verify != X509_V_OK) {
            throw TlsError("The certificate of " + host +
                           " was refused: " + X509_verify_cert_error_string(verify) + ".");
        }
        if (IsOldProtocolRefusal(code))
            throw TlsError(host + " offers only protocol versions older than TLS 1.2, which are refused.");
        if (err == SSL_ERROR_SYSCALL || err == SSL_ERROR_ZERO_RETURN || code == 0)
            throw TlsError(host + " closed the connection during the TLS handshake.");
        throw TlsError("The TLS handshake with " + host + " failed: " + reason + ".");
    }
}

// Same results as the socket's Receive: a count, 0 at the end, -1 on time-out. A record that has
// arrived only in part stays in the SSL object, so a later call carries on from there.
long TlsSession::Receive(char* buffer, std::size_t size, int timeoutMs) {
    Deadline deadline(timeoutMs);
    for (;;) {
        ERR_clear_error();
        std::size_t got = 0;
        const int rc = SSL_read_ex(state_->ssl, buffer, size, &got);
        if (rc == 1) return static_cast<long>(got);
        const int err = SSL_get_error(state_->ssl, rc);
        const Wait wait = WaitAsAsked(socket_, err, deadline);
        if (wait == Wait::Ready) continue;
        if (wait == Wait::TimedOut) return -1;
        if (err == SSL_ERROR_ZERO_RETURN) return 0;
        std::string reason;
        TakeError(reason);
        if (socket_.Cancelled()) throw NetCancelled("The connection was cancelled.");
        // The connection broke without an orderly close; once a cancel is ruled out, this counts
        // as the end of the data.
        if (err == SSL_ERROR_SYSCALL) return 0;
        throw TlsError("Reading from " + state_->host + " over TLS failed: " + reason + ".");
    }
}

// A record holds at most 16384 bytes, so 40000 bytes can go out as 16384, 16384 and 7232, with the
// view shrinking after each.
void TlsSession::SendAll(std::string_view bytes, int timeoutMs) {
    Deadline deadline(timeoutMs);
    while (!bytes.empty()) {
        ERR_clear_error();
        std::size_t sent = 0;
        const int rc = SSL_write_ex(state_->ssl, bytes.data(), bytes.size(), &sent);
        if (rc == 1) {
            bytes.remove_prefix(sent);
            continue;
        }
        const int err = SSL_get_error(state_->ssl, rc);
        const Wait wait = WaitAsAsked(socket_, err, deadline);
        if (wait == Wait::Ready) continue;
        if (wait == Wait::TimedOut) throw NetTimeout("Writing to " + state_->host + " timed out.");
        std::string reason;
        TakeError(reason);
        if (socket_.Cancelled()) throw NetCancelled("The connection was cancelled.");
        throw NetError("Writing to " + state_->host + " over TLS failed: " + reason + ".");
    }
}

bool TlsSession::WaitReadable(int timeoutMs) {
    // Bytes already decrypted are no longer in the socket, where poll would miss them and wait for
    // nothing. A readable socket, in turn, may hold only TLS's own messages, so a Receive after
    // true can still time out.
    if (SSL_pending(state_->ssl) > 0) return true;
    return socket_.WaitReadable(timeoutMs);
}

std::string TlsSession::Protocol() const {
    // There is no SSL object to ask before Handshake.
    return state_->ssl != nullptr ? SSL_get_version(state_->ssl) : "";
}

} // namespace zora

/*
 * Turns script lines into steps and plays them through a Transport. The index next_ moves over the
 * steps in order: server text collects in pending_ until it is read, and client text collects in
 * fromClient_ until a whole line can be compared with the step at next_. ScriptedTransport holds
 * only a pointer, so this state and the record of what the client did live in the Dialogue. A
 * mismatch records a test failure and also throws, which stops the client at that point.
 */
#include "tests/support/scripted_transport.h"

#include "platform/net_errors.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

namespace zora::test {

Dialogue::Dialogue(std::vector<std::string> script) {
    for (const std::string& line : script)
        AddStep(line);
}

// The prefix with its blank is cut off: "S: +OK" becomes "+OK\r\n". A client step keeps no line
// end, because Send compares lines without theirs.
void Dialogue::AddStep(const std::string& line) {
    {
        if (line.rfind("S: ", 0) == 0) {
            steps_.push_back({Step::Server, line.substr(3) + "\r\n"});
        } else if (line.rfind("C: ", 0) == 0) {
            steps_.push_back({Step::Client, line.substr(3)});
        } else if (line == "TLS") {
            steps_.push_back({Step::Tls, {}});
        } else if (line.rfind("TLSFAIL: ", 0) == 0) {
            steps_.push_back({Step::TlsFail, line.substr(9)});
        } else if (line == "CLOSE") {
            steps_.push_back({Step::Close, {}});
        } else {
            // A bad line adds no step, so the rest of the script still plays.
            ADD_FAILURE() << "bad script line: " << line;
        }
    }
}

void Dialogue::AddServerBytes(std::string bytes) {
    steps_.push_back({Step::Server, std::move(bytes)});
}

std::string Dialogue::Remaining() const {
    // Indexed by Step::Kind, so the order must be that of the enumerators.
    static const char* const names[] = {"S: ", "C: ", "TLS", "TLSFAIL: ", "CLOSE"};
    std::string out;
    if (!pending_.empty()) out += "(unread) " + pending_.substr(0, 80) + "\n";
    for (std::size_t i = next_; i < steps_.size(); ++i)
        out += names[steps_[i].kind] + steps_[i].text.substr(0, 80) + "\n";
    return out;
}

// Stops at the first client or TLS step. With the steps S, S, C and next_ at 0, both texts land in
// pending_ and next_ becomes 2.
void Dialogue::ReleaseServerSteps() {
    while (next_ < steps_.size() &&
           (steps_[next_].kind == Step::Server || steps_[next_].kind == Step::Close)) {
        if (steps_[next_].kind == Step::Close) {
            // A close takes effect only after the bytes before it were read. Until then next_
            // stays on it, and a later call tries again.
            if (pending_.empty()) {
                serverClosed_ = true;
                ++next_;
            }
            return;
        }
        pending_ += steps_[next_++].text;
    }
}

class ScriptedTransport final : public Transport {
public:
    explicit ScriptedTransport(Dialogue& dialogue) : d_(&dialogue) {}

    void Connect(const ConnectOptions& options) override {
        d_->Connects.push_back(options);
        d_->Closed = false;
        if (options.ImplicitTls) d_->TlsActive = true;
    }

    long Receive(char* buffer, std::size_t size, int) override {
        CheckCancelled();
        d_->ReleaseServerSteps();
        // 0 means that the server closed, -1 that the script has nothing to read now.
        if (d_->pending_.empty()) return d_->serverClosed_ ? 0 : -1;
        const std::size_t n = std::min({size, d_->MaxChunk, d_->pending_.size()});
        std::memcpy(buffer, d_->pending_.data(), n);
        d_->pending_.erase(0, n);
        return static_cast<long>(n);
    }

    bool WaitForInput(int) override {
        CheckCancelled();
        d_->ReleaseServerSteps();
        // A close counts as input, so that the caller goes on to read and gets the 0.
        return !d_->pending_.empty() || d_->serverClosed_;
    }

    void Send(std::string_view bytes, int) override {
        CheckCancelled();
        if (d_->serverClosed_) throw NetError("script: the client wrote after the server closed");
        d_->Sends.emplace_back(bytes);
        d_->fromClient_.append(bytes);
        std::size_t end;
        // Lines are matched, not calls: "US" and then "ER a\r\n" make one line, and one call with
        // two lines uses up two client steps.
        while ((end = d_->fromClient_.find("\r\n")) != std::string::npos) {
            const std::string line = d_->fromClient_.substr(0, end);
            d_->fromClient_.erase(0, end + 2);
            // Moves next_ past server text that the client has not read yet; the text stays in
            // pending_ for later reads.
            d_->ReleaseServerSteps();
            if (d_->next_ >= d_->steps_.size() || d_->steps_[d_->next_].kind != Dialogue::Step::Client) {
                ADD_FAILURE() << "the client sent \"" << line << "\" where the script has:\n"
                              << d_->Remaining();
                throw NetError("script: unexpected client line");
            }
            const std::string& expected = d_->steps_[d_->next_].text;
            if (line != expected) {
                ADD_FAILURE() << "the client sent \"" << line << "\" instead of \"" << expected << "\"";
                throw NetError("script: wrong client line");
            }
            ++d_->next_;
        }
    }

    void StartTls(int) override {
        CheckCancelled();
        d_->ReleaseServerSteps();
        // At the end of the script, Client stands for "no TLS step" and leads to the failure
        // below.
        const auto kind = d_->next_ < d_->steps_.size() ? d_->steps_[d_->next_].kind : Dialogue::Step::Client;
        // The step is used up before the throw, so the script can go on behind the failed
        // handshake.
        if (kind == Dialogue::Step::TlsFail) throw TlsError(d_->steps_[d_->next_++].text);
        if (kind != Dialogue::Step::Tls) {
            ADD_FAILURE() << "the client switched to TLS where the script has:\n" << d_->Remaining();
            throw TlsError("script: unexpected TLS");
        }
        ++d_->next_;
        d_->TlsActive = true;
    }

    bool TlsActive() const override { return d_->TlsActive; }
    // Only sets the flag; the next Receive, WaitForInput, Send or StartTls throws.
    void Cancel() override { d_->Cancelled = true; }
    void Close() override { d_->Closed = true; }

private:
    void CheckCancelled() const {
        if (d_->Cancelled) throw NetCancelled("The connection was cancelled.");
    }
    Dialogue* d_;
};

std::function<std::unique_ptr<Transport>()> Dialogue::Factory() {
    return [this] { return std::make_unique<ScriptedTransport>(*this); };
}

} // namespace zora::test

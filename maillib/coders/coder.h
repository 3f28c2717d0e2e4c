#pragma once
// The shape every content coder shares: begin with a sink, feed input in
// pieces of any size, end. The output never depends on how the input was cut.
// Decoders never reject input: they note where the first invalid byte was met
// and go on.

#include <cstddef>
#include <string>
#include <string_view>

namespace zora {

// Where a coder writes its output.
class ByteSink {
public:
    virtual void Append(std::string_view bytes) = 0;

protected:
    ~ByteSink() = default;
};

class StringSink final : public ByteSink {
public:
    explicit StringSink(std::string& out) : out_(out) {}
    void Append(std::string_view bytes) override { out_.append(bytes); }

private:
    std::string& out_;
};

// Collects output in a fixed buffer and hands it to the sink in blocks, so
// that coders write byte by byte without a call per byte. Flush before it
// goes: a sink may throw (a full disk), which a destructor must not.
class SinkBuffer {
public:
    explicit SinkBuffer(ByteSink& sink) : sink_(sink) {}
    SinkBuffer(const SinkBuffer&) = delete;
    SinkBuffer& operator=(const SinkBuffer&) = delete;

    void Put(char c) {
        if (used_ == kSize) Flush();
        buf_[used_++] = c;
    }
    void Put(std::string_view bytes) {
        if (bytes.size() > kSize - used_) {
            Flush();
            if (bytes.size() > kSize) {
                sink_.Append(bytes);
                return;
            }
        }
        bytes.copy(buf_ + used_, bytes.size());
        used_ += bytes.size();
    }
    // Room for n (at most 16384) bytes; Commit the number written.
    char* Reserve(std::size_t n) {
        if (kSize - used_ < n) Flush();
        return buf_ + used_;
    }
    void Commit(std::size_t n) { used_ += n; }
    void Flush() {
        if (used_ > 0) sink_.Append(std::string_view(buf_, used_));
        used_ = 0;
    }

private:
    static constexpr std::size_t kSize = 16384;
    ByteSink& sink_;
    std::size_t used_ = 0;
    char buf_[kSize];
};

class TIdDecoder {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    virtual ~TIdDecoder() = default;

    // Starts decoding into dest, forgetting any earlier input and error.
    void DecodeBegin(ByteSink& dest);
    // Decodes the next piece of input.
    virtual void Decode(std::string_view input) = 0;
    // Ends the input: what an unfinished group still holds is written or
    // dropped as each coder says.
    virtual void DecodeEnd() {}

    // Offset, counted over all input since DecodeBegin, of the first invalid
    // byte; npos when all was valid. An input that ends too early reports the
    // offset of its end.
    std::size_t ErrorPosition() const { return errorPosition_; }
    // Why that byte was invalid; empty when all was valid.
    const char* ErrorReason() const { return errorReason_; }

    // Decodes a whole text at once.
    std::string DecodeString(std::string_view text);

protected:
    virtual void Reset() = 0;
    void NoteError(std::size_t position, const char* reason) {
        if (errorPosition_ == npos) {
            errorPosition_ = position;
            errorReason_ = reason;
        }
    }
    ByteSink& Sink() { return *sink_; }

    std::size_t consumed_ = 0; // input bytes fed before the current piece

private:
    ByteSink* sink_ = nullptr;
    std::size_t errorPosition_ = npos;
    const char* errorReason_ = "";
};

class TIdEncoder {
public:
    virtual ~TIdEncoder() = default;

    // Starts encoding into dest.
    void EncodeBegin(ByteSink& dest);
    // Encodes the next piece of input.
    virtual void Encode(std::string_view input) = 0;
    // Writes what is still held back (a last group, a last line).
    virtual void EncodeEnd() {}

    // Encodes a whole text at once.
    std::string EncodeString(std::string_view text);

protected:
    virtual void Reset() = 0;
    ByteSink& Sink() { return *sink_; }

private:
    ByteSink* sink_ = nullptr;
};

} // namespace zora

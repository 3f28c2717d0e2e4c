// Throughput of the Base64 and quoted-printable coders on 64 MiB, beside a
// plain memcpy of the same bytes. Bytes per second count the coder's input;
// decoders write into a buffer that keeps the output, one variant Base64 into
// a sink that drops it.
#include "maillib/coders/base64.h"
#include "maillib/coders/quoted_printable.h"

#include <cstring>
#include <random>
#include <string>

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kSize = 64u << 20;

// Random bytes: a binary attachment.
const std::string& Binary() {
    static const std::string data = [] {
        std::string s(kSize, '\0');
        std::mt19937_64 rng(1);
        for (std::size_t i = 0; i + 8 <= s.size(); i += 8) {
            const std::uint64_t v = rng();
            std::memcpy(&s[i], &v, 8);
        }
        return s;
    }();
    return data;
}

// Mostly ASCII text with a few 8-bit characters and CR LF lines: a text body.
const std::string& Text() {
    static const std::string data = [] {
        const char* words[] = {"the ", "mail ",   "caf\xC3\xA9 ", "reader ",
                               "=",    "quoted ", "printable ",   "\r\n"};
        std::string s;
        std::mt19937 rng(2);
        while (s.size() < kSize)
            s += words[rng() % 8];
        s.resize(kSize);
        return s;
    }();
    return data;
}

// Takes the output and drops it: the coder's own cost.
class NullSink final : public zora::ByteSink {
public:
    explicit NullSink(std::size_t = 0) {}
    void Append(std::string_view bytes) override { total_ += bytes.size(); }
    void Clear() { total_ = 0; }
    std::size_t Result() const { return total_; }

private:
    std::size_t total_ = 0;
};

// Keeps the output in a buffer large enough for all of it: the cost of a caller that uses it.
class BufferSink final : public zora::ByteSink {
public:
    explicit BufferSink(std::size_t capacity) { buffer_.reserve(capacity); }
    void Append(std::string_view bytes) override { buffer_.append(bytes); }
    void Clear() { buffer_.clear(); }
    const char* Result() const { return buffer_.data(); }

private:
    std::string buffer_;
};

void Run(benchmark::State& state, const std::string& input, zora::TIdEncoder& encoder) {
    for (auto _ : state) {
        NullSink sink;
        encoder.EncodeBegin(sink);
        encoder.Encode(input);
        encoder.EncodeEnd();
        benchmark::DoNotOptimize(sink.Result());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

template <class Sink>
void RunDecoder(benchmark::State& state, const std::string& input, zora::TIdDecoder& decoder) {
    Sink sink(input.size());
    for (auto _ : state) {
        sink.Clear();
        decoder.DecodeBegin(sink);
        decoder.Decode(input);
        decoder.DecodeEnd();
        benchmark::DoNotOptimize(sink.Result());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_Memcpy64MiB(benchmark::State& state) {
    const std::string& input = Binary();
    std::string out(input.size(), '\0');
    for (auto _ : state) {
        std::memcpy(out.data(), input.data(), input.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

void BM_Base64Encode(benchmark::State& state) {
    zora::TIdEncoderMIME encoder(76);
    Run(state, Binary(), encoder);
}

const std::string& Base64Text() {
    static const std::string encoded =
        zora::TIdEncoderMIME(76).EncodeString(Binary().substr(0, kSize / 4 * 3));
    return encoded;
}

void BM_Base64Decode(benchmark::State& state) {
    zora::TIdDecoderMIME decoder;
    RunDecoder<BufferSink>(state, Base64Text(), decoder);
}

void BM_Base64DecodeToNullSink(benchmark::State& state) {
    zora::TIdDecoderMIME decoder;
    RunDecoder<NullSink>(state, Base64Text(), decoder);
}

void BM_QuotedPrintableEncode(benchmark::State& state) {
    zora::TIdEncoderQuotedPrintable encoder;
    Run(state, Text(), encoder);
}

void BM_QuotedPrintableDecode(benchmark::State& state) {
    static const std::string encoded =
        zora::TIdEncoderQuotedPrintable().EncodeString(Text().substr(0, kSize * 3 / 4));
    zora::TIdDecoderQuotedPrintable decoder;
    RunDecoder<BufferSink>(state, encoded, decoder);
}

BENCHMARK(BM_Memcpy64MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Encode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64DecodeToNullSink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuotedPrintableEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuotedPrintableDecode)->Unit(benchmark::kMillisecond);

} // namespace

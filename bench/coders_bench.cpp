// Throughput of the Base64 and quoted-printable coders on 64 MiB, beside a
// plain memcpy of the same bytes, and Base64 beside GMime 3 on the same input.
// Bytes per second count the coder's input; decoders write into a buffer that
// keeps the output, one variant Base64 into a sink that drops it. Compare ours
// and GMime's in one run, with interleaved rounds and their medians:
//   zora_bench --benchmark_filter=Base64 --benchmark_repetitions=9
//     --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "maillib/coders/base64.h"
#include "maillib/coders/quoted_printable.h"

#include <cstring>
#include <gmime/gmime.h>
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

const std::string& EncodeInput(const benchmark::State& state) {
    return state.range(0) == 0 ? Binary() : Text();
}

// The message writer's form: lines of 76 characters ending in CR LF, the
// output kept in one buffer.
void BM_Base64Encode(benchmark::State& state) {
    const std::string& input = EncodeInput(state);
    zora::TIdEncoderMIME encoder(76);
    BufferSink sink(input.size() / 57 * 78 + 78);
    for (auto _ : state) {
        sink.Clear();
        encoder.EncodeBegin(sink);
        encoder.Encode(input);
        encoder.EncodeEnd();
        benchmark::DoNotOptimize(sink.Result());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// GMime's encoder on the same bytes into one buffer. Its lines end in LF
// alone: one byte a line less than ours.
void BM_GMimeBase64EncodeStep(benchmark::State& state) {
    const std::string& input = EncodeInput(state);
    std::string out(GMIME_BASE64_ENCODE_LEN(input.size()), '\0');
    for (auto _ : state) {
        int codeState = 0;
        guint32 save = 0;
        auto* o = reinterpret_cast<unsigned char*>(out.data());
        const std::size_t n = g_mime_encoding_base64_encode_close(
            reinterpret_cast<const unsigned char*>(input.data()), input.size(), o, &codeState, &save);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

constexpr std::size_t kPiece = 65536; // what the message writer reads at a time

// The writer's form again, fed in its pieces into a sink that drops the output.
void BM_Base64EncodeInPieces(benchmark::State& state) {
    const std::string& input = EncodeInput(state);
    zora::TIdEncoderMIME encoder(76);
    for (auto _ : state) {
        NullSink sink;
        encoder.EncodeBegin(sink);
        for (std::size_t at = 0; at < input.size(); at += kPiece)
            encoder.Encode(std::string_view(input).substr(at, kPiece));
        encoder.EncodeEnd();
        benchmark::DoNotOptimize(sink.Result());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
}

// GMime's filters as a stream uses them, giving the same CR LF lines: Base64,
// then LF to CR LF, in the same pieces, the output dropped.
void BM_GMimeBase64Filter(benchmark::State& state) {
    const std::string& input = EncodeInput(state);
    g_mime_init();
    for (auto _ : state) {
        GMimeFilter* base64 = g_mime_filter_basic_new(GMIME_CONTENT_ENCODING_BASE64, TRUE);
        GMimeFilter* crlf = g_mime_filter_unix2dos_new(FALSE);
        std::size_t total = 0;
        // The filters only read their input.
        char* const data = const_cast<char*>(input.data());
        for (std::size_t at = 0; at <= input.size(); at += kPiece) {
            const std::size_t n = std::min(kPiece, input.size() - at);
            const bool last = at + kPiece > input.size();
            char* encoded;
            char* lines;
            std::size_t encodedSize, linesSize, prespace;
            (last ? g_mime_filter_complete : g_mime_filter_filter)(base64, data + at, n, 0, &encoded,
                                                                   &encodedSize, &prespace);
            (last ? g_mime_filter_complete : g_mime_filter_filter)(crlf, encoded, encodedSize, prespace,
                                                                   &lines, &linesSize, &prespace);
            total += linesSize;
        }
        benchmark::DoNotOptimize(total);
        g_object_unref(crlf);
        g_object_unref(base64);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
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

void BM_GMimeBase64DecodeStep(benchmark::State& state) {
    const std::string& input = Base64Text();
    std::string out(input.size() / 4 * 3 + 3, '\0');
    for (auto _ : state) {
        int codeState = 0;
        guint32 save = 0;
        const std::size_t n = g_mime_encoding_base64_decode_step(
            reinterpret_cast<const unsigned char*>(input.data()), input.size(),
            reinterpret_cast<unsigned char*>(out.data()), &codeState, &save);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.size()));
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
// Argument 0: random bytes, 1: text.
BENCHMARK(BM_Base64Encode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GMimeBase64EncodeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64EncodeInPieces)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GMimeBase64Filter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GMimeBase64DecodeStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64DecodeToNullSink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuotedPrintableEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuotedPrintableDecode)->Unit(benchmark::kMillisecond);

} // namespace

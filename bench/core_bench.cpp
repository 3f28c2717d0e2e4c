/*
 * Times splitting text into lines, decoding UTF-16 file bytes and unscrambling keyed lines. Each
 * benchmark builds its input before the timed loop, so only the work itself is measured, and hands
 * the result to DoNotOptimize so that the compiler cannot drop it. Throughput is the input size
 * times the iterations.
 */
#include "core/keyed_scrambler.h"
#include "core/string_list.h"
#include "core/text_file.h"

#include <benchmark/benchmark.h>

namespace {

// A message index of 100,000 mails is 2.4 million lines: splitting it must stay cheap.
void BM_StringListSetText(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < state.range(0); ++i)
        text += "Subject line number " + std::to_string(i) + "\r\n";
    for (auto _ : state) {
        // A fresh list each round, so its allocation and release are timed too.
        zora::StringList list;
        list.SetText(text);
        benchmark::DoNotOptimize(list.Count());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_StringListSetText)->Arg(24 * 1000)->Arg(24 * 100000);

void BM_DecodeUtf16File(benchmark::State& state) {
    // The little-endian byte order mark; each ASCII character then follows as its byte and a zero,
    // 24 bytes a line.
    std::string bytes = "\xFF\xFE";
    for (int i = 0; i < 100000; ++i)
        for (const char c : std::string("entry text\r\n")) {
            bytes += c;
            bytes += '\0';
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(zora::DecodeTextFileBytes(bytes));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_DecodeUtf16File);

// Every line of the message index is unscrambled when a profile with a password opens.
void BM_DecodeKeyedIndexLines(benchmark::State& state) {
    std::vector<std::string> lines;
    for (int i = 0; i < 24 * 10000; ++i)
        lines.push_back(zora::EncodeKeyed("profile password", "Re: meeting about line " + std::to_string(i)));
    // Counts the scrambled lines, which are the decoder's input, not the plain text.
    std::int64_t bytes = 0;
    for (const auto& line : lines)
        bytes += static_cast<std::int64_t>(line.size());
    for (auto _ : state)
        for (const auto& line : lines)
            benchmark::DoNotOptimize(zora::DecodeKeyed("profile password", line));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}
BENCHMARK(BM_DecodeKeyedIndexLines);

} // namespace

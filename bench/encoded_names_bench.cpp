// Decoding subjects and bodies as the store does when it files and shows
// mail: every subject runs through up to 120 scans of the charset table, and
// every body through one converter.

#include "core/charset_decoding.h"
#include "store/encoded_names.h"

#include <string>

#include <benchmark/benchmark.h>

namespace zora {
namespace {

std::string Subject(std::size_t length, bool encoded) {
    const std::string word = encoded ? "=?windows-1251?B?z/Do4uXy?= " : "Plain words ";
    std::string subject;
    while (subject.size() < length)
        subject += word;
    return subject;
}

void BM_DecodeHeaderToUtf8(benchmark::State& state) {
    const std::string subject = Subject(static_cast<std::size_t>(state.range(0)), state.range(1) != 0);
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeHeaderToUtf8(subject, "utf-8"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * subject.size()));
}
BENCHMARK(BM_DecodeHeaderToUtf8)->ArgsProduct({{80, 1000}, {0, 1}});

void BM_DecodeCharsetBody(benchmark::State& state) {
    std::string body;
    while (body.size() < 100000)
        body += "\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0!\r\n";
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeCharset(body, "windows-1251"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DecodeCharsetBody);

} // namespace
} // namespace zora

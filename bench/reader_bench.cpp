// The message reader over an mbox made from the shared corpus (its messages
// repeated until the file holds 4 MiB), parsing every message and decoding
// every leaf, beside GMime 3 doing the same work on the same bytes. Timed by
// the wall clock, so that waiting for the disk counts; bench/reader_bench.sh
// runs both with the temporary folder on a disk and adds their peak memory.
#include "core/ascii.h"
#include "core/file_helpers.h"
#include "maillib/message.h"

#include <algorithm>
#include <filesystem>
#include <gmime/gmime.h>
#include <sstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMboxSize = 4u << 20;

// The corpus messages as one mbox: a "From " line before each, ">From " for
// body lines that would pass for one.
const std::string& Mbox() {
    static const std::string mbox = [] {
        std::vector<std::string> files;
        for (const char* folder : {"mime4j", "cpython"}) {
            for (const auto& entry :
                 fs::directory_iterator(std::string(ZORA_CORPORA_DIR) + "/mime/" + folder)) {
                const std::string name = entry.path().filename().string();
                if (name.ends_with(".msg") || (name.starts_with("msg_") && name.ends_with(".txt")))
                    files.push_back(entry.path().string());
            }
        }
        std::sort(files.begin(), files.end());
        std::string out;
        while (out.size() < kMboxSize) {
            for (const std::string& file : files) {
                out += "From bench@zora Thu Jan  1 00:00:00 2026\n";
                std::istringstream lines(zora::ReadFileToString(file));
                for (std::string line; std::getline(lines, line);) {
                    if (line.starts_with("From ")) out += '>';
                    out += line;
                    out += '\n';
                }
                out += '\n';
            }
        }
        return out;
    }();
    return mbox;
}

// The folder for attachments too large to keep in memory: the system's
// temporary folder (TMPDIR), as the program's would be on a disk.
std::string TempFolder() {
    return fs::temp_directory_path().string();
}

// The messages of the mbox, each without its "From " line.
std::vector<std::string_view> Messages(std::string_view mbox) {
    std::vector<std::string_view> messages;
    std::size_t start = 0;
    while (start < mbox.size()) {
        std::size_t next = mbox.find("\nFrom ", start);
        next = next == std::string_view::npos ? mbox.size() : next + 1;
        const std::string_view raw = mbox.substr(start, next - start);
        messages.push_back(raw.substr(raw.find('\n') + 1));
        start = next;
    }
    return messages;
}

void BM_ZoraReader(benchmark::State& state) {
    const std::string& mbox = Mbox();
    const std::string temp = TempFolder();
    std::size_t leaves = 0;
    for (auto _ : state) {
        for (const std::string_view raw : Messages(mbox)) {
            // The stored form: every line that begins with "." stuffed.
            std::string stored;
            stored.reserve(raw.size() + 64);
            bool lineStart = true;
            for (const char c : raw) {
                if (lineStart && c == '.') stored += '.';
                stored += c;
                lineStart = c == '\n';
            }
            zora::TIdMessage message;
            message.SetAttachmentTempDirectory(temp);
            std::istringstream in(std::move(stored));
            message.LoadFromStream(in);
            // Text parts are decoded while reading, attachments into memory or their files: read those back.
            for (std::size_t i = 0; i < message.MessageParts.Count(); ++i) {
                zora::TIdMessagePart& part = message.MessageParts[i];
                if (zora::AsciiStartsWithIgnoreCase(part.ContentType(), "multipart/"))
                    continue; // a container
                ++leaves;
                if (part.PartType() != zora::TIdMessagePartType::mptAttachment) continue;
                std::string content;
                zora::StringSink sink(content);
                static_cast<zora::TIdAttachment&>(part).SaveToStream(sink);
                benchmark::DoNotOptimize(content.data());
            }
            if (message.MessageParts.Count() == 0) ++leaves;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mbox.size()));
    state.counters["parts"] = static_cast<double>(leaves) / static_cast<double>(state.iterations());
}

// Decodes every leaf of a GMime object into memory.
void DecodeLeaves(GMimeObject* parent, GMimeObject* part, gpointer data) {
    if (!GMIME_IS_PART(part)) return;
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (content == nullptr) return;
    GMimeStream* sink = g_mime_stream_mem_new();
    g_mime_data_wrapper_write_to_stream(content, sink);
    benchmark::DoNotOptimize(g_mime_stream_length(sink));
    g_object_unref(sink);
    ++*static_cast<std::size_t*>(data);
}

void BM_GMime(benchmark::State& state) {
    g_mime_init();
    const std::string& mbox = Mbox();
    std::size_t leaves = 0;
    for (auto _ : state) {
        for (const std::string_view raw : Messages(mbox)) {
            GMimeStream* stream = g_mime_stream_mem_new_with_buffer(raw.data(), raw.size());
            GMimeParser* parser = g_mime_parser_new_with_stream(stream);
            GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
            if (message != nullptr) {
                benchmark::DoNotOptimize(g_mime_message_get_subject(message));
                g_mime_message_foreach(message, DecodeLeaves, &leaves);
                g_object_unref(message);
            }
            g_object_unref(parser);
            g_object_unref(stream);
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * mbox.size()));
    state.counters["parts"] = static_cast<double>(leaves) / static_cast<double>(state.iterations());
}

BENCHMARK(BM_ZoraReader)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GMime)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

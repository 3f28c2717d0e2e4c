#include "store/mail_search.h"

#include "core/locks.h"
#include "core/unicode_case.h"
#include "store/encoded_names.h"
#include "store/index_lines.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/store_globals.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace zora {

namespace {

namespace L = index_line;

constexpr std::size_t ProgressEvery = 100;
constexpr std::size_t MaxSearchThreads = 8;

std::string HeaderText(const TMailFile& m) {
    std::string text = m.Subject + "\n" + m.ToAddress + "\n" + m.From + "\n" + m.Account;
    for (const std::string& name : m.Attachments)
        text += "\n" + DecodeEncodedFileName(name);
    return UnicodeLowerCase(text);
}

} // namespace

std::vector<std::string> MailSearchWords(std::string_view text) {
    std::vector<std::string> words;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(UnicodeLowerCase(text.substr(at, end - at)));
        at = end + 1;
    }
    return words;
}

bool HasAllWords(std::string_view lowered, const std::vector<std::string>& words) {
    for (const std::string& w : words)
        if (lowered.find(w) == std::string_view::npos) return false;
    return true;
}

std::vector<TMailFile> SearchMails(std::string_view text, const std::string& folder, bool fullText,
                                   const std::function<void(std::size_t)>& seen) {
    const std::vector<std::string> words = MailSearchWords(text);
    std::vector<TMailFile> hits;
    if (words.empty()) return hits;
    // Each candidate with whether its header fields hold every word already.
    std::vector<std::pair<TMailFile, bool>> candidates;
    {
        LockGuard lock(MailHeadLock);
        const std::string tombstone = EncodeStoreLine("1");
        const std::string wanted = EncodeStoreLine(folder);
        std::size_t count = 0;
        for (const std::size_t r : MailHeadList.Records()) {
            if (++count % ProgressEvery == 0 && seen) seen(count);
            if (MailHeadList[r + L::Deleted] == tombstone) continue;
            if (folder != AllFolders && MailHeadList[r + L::Folder] != wanted) continue;
            if (!MailHeadRecordReads(r)) continue;
            TMailFile m;
            ReadMailHeadRecord(m, r);
            const bool inHeader = HasAllWords(HeaderText(m), words);
            if (inHeader || fullText) candidates.emplace_back(std::move(m), inHeader);
        }
    }
    // The texts are parsed on several threads: that is where a full search spends its time.
    std::vector<char> match(candidates.size(), 0);
    const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MaxSearchThreads);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < candidates.size();) {
            const auto& [m, inHeader] = candidates[i];
            // A mail that cannot be read gives an empty text.
            match[i] = inHeader ||
                       HasAllWords(HeaderText(m) + "\n" + UnicodeLowerCase(GetStoredMessageText(m)), words);
        }
    };
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < threads && t < candidates.size(); ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (std::size_t i = 0; i < candidates.size(); ++i)
        if (match[i]) hits.push_back(std::move(candidates[i].first));
    return hits;
}

std::string ExportFileName(const std::string& chosen, int n, std::string_view extension) {
    std::string base = chosen;
    if (base.size() >= extension.size() &&
        UnicodeLowerCase(base.substr(base.size() - extension.size())) == UnicodeLowerCase(extension))
        base.resize(base.size() - extension.size());
    return base + std::to_string(n) + std::string(extension);
}

} // namespace zora

#include "store/mail_search.h"

#include "core/locks.h"
#include "core/unicode_case.h"
#include "store/encoded_names.h"
#include "store/index_lines.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/store_globals.h"

namespace zora {

namespace {

namespace L = index_line;

constexpr std::size_t ProgressEvery = 100;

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
    for (auto& [m, inHeader] : candidates) {
        if (!inHeader) {
            // A mail that cannot be read gives an empty text.
            const std::string body = UnicodeLowerCase(GetStoredMessageText(m));
            if (!HasAllWords(HeaderText(m) + "\n" + body, words)) continue;
        }
        hits.push_back(std::move(m));
    }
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

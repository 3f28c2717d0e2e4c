/*
 * Finds mails in two phases. While MailHeadLock is held, SearchMails walks the index, copies the
 * eligible records into candidates and tests their header text. With the lock released, a full
 * search lets SearchTexts decide the candidates still open by their stored copies. The candidates
 * themselves are never reordered, so the hits come out in index order even though threads decide
 * them in file order.
 */
#include "store/mail_search.h"

#include "core/locks.h"
#include "core/unicode_case.h"
#include "store/body_store.h"
#include "store/encoded_names.h"
#include "store/index_lines.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/raw_word_screen.h"
#include "store/store_globals.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace zora {

namespace {

namespace L = index_line;

constexpr std::size_t ProgressEvery = 100;
constexpr std::size_t MaxSearchThreads = 8;
// The copies of neighbouring records that one thread reads together.
constexpr std::size_t RecordsPerRead = 128;

// The line feeds keep a word typed without one from matching across the end of one field and the
// start of the next.
std::string HeaderText(const TMailFile& m) {
    std::string text = m.Subject + "\n" + m.ToAddress + "\n" + m.From + "\n" + m.Account;
    for (const std::string& name : m.Attachments) {
        text += '\n';
        text += DecodeEncodedFileName(name);
    }
    return UnicodeLowerCase(text);
}

struct Candidate {
    TMailFile mail;
    std::string header; // the header fields searched, lowercased
    bool match = false;
};

// Header and text are joined because the words may be spread over both, one in the subject and
// another in the body.
bool MatchesText(const Candidate& c, const std::string& mailText, const std::vector<std::string>& words) {
    return HasAllWords(c.header + "\n" + UnicodeLowerCase(mailText), words);
}

// Decides the candidates whose header fields lack a word by their texts:
// the copies are read in pieces of the body file, a group of neighbours at
// a time on several threads, and the stored text rules most mails out
// before it is parsed, which is where a full search spends its time.
void SearchTexts(std::vector<Candidate>& candidates, const std::vector<std::string>& words) {
    // These pointers stay valid because the candidates vector is not resized while the threads
    // run.
    std::vector<Candidate*> open;
    for (Candidate& c : candidates)
        if (!c.match) open.push_back(&c);
    std::sort(open.begin(), open.end(), [](const Candidate* a, const Candidate* b) {
        return a->mail.ViewStartPos < b->mail.ViewStartPos;
    });
    const RawWordScreen screen(words);
    // Rounds up: 300 open mails give 427 / 128 = 3 groups, the last holding 44; no open mails give
    // 0 groups.
    const std::size_t groups = (open.size() + RecordsPerRead - 1) / RecordsPerRead;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        std::string scratch;
        std::vector<std::size_t> wanted;
        std::vector<const TMailFile*> records;
        std::vector<char> done;
        // The atomic counter hands each group to one thread, so a candidate's match is written
        // without a lock.
        for (std::size_t g; (g = next.fetch_add(1)) < groups;) {
            const std::size_t first = g * RecordsPerRead;
            const std::size_t count = std::min(RecordsPerRead, open.size() - first);
            records.clear();
            for (std::size_t i = 0; i < count; ++i)
                records.push_back(&open[first + i]->mail);
            done.assign(count, 0);
            const auto take = [&](std::size_t i, std::string_view stored) {
                Candidate& c = *open[first + i];
                // Only words the header lacks must come from the text. The screen can only reject;
                // a copy it passes is still parsed and tested.
                wanted.clear();
                for (std::size_t k = 0; k < words.size(); ++k)
                    if (c.header.find(words[k]) == std::string::npos) wanted.push_back(k);
                c.match = !screen.RulesOut(stored, wanted, scratch) &&
                          MatchesText(c, StoredMessageTextOf(c.mail, std::string(stored)), words);
                // Set last, so a copy whose parsing throws stays open for the loop below.
                done[i] = 1;
            };
            try {
                ReadDisplayCopies(records, take);
            } catch (const std::exception&) {
                // The copies not read yet are read one by one below.
            }
            // A copy that cannot be read whole gives an empty text, as the
            // filters get it.
            for (std::size_t i = 0; i < count; ++i) {
                Candidate& c = *open[first + i];
                if (!done[i]) c.match = MatchesText(c, GetStoredMessageText(c.mail), words);
            }
        }
    };
    // hardware_concurrency may return 0, which the clamp raises to 1.
    const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, MaxSearchThreads);
    std::vector<std::thread> pool;
    // The calling thread works too, so 3 groups on 8 cores start just two extra threads.
    for (std::size_t t = 1; t < threads && t < groups; ++t)
        pool.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so they must end before it returns.
    for (std::thread& t : pool)
        t.join();
}

} // namespace

std::vector<std::string> MailSearchWords(std::string_view text) {
    std::vector<std::string> words;
    // For "a  b" the second blank gives end == at and adds nothing; after the last word, at passes
    // the size and ends the loop.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        if (end > at) words.push_back(UnicodeLowerCase(text.substr(at, end - at)));
        at = end + 1;
    }
    return words;
}

// Words match as substrings, so "art" is found in "party"; an empty word list matches everything.
bool HasAllWords(std::string_view lowered, const std::vector<std::string>& words) {
    for (const std::string& w : words)
        if (lowered.find(w) == std::string_view::npos) return false;
    return true;
}

std::vector<TMailFile> SearchMails(std::string_view text, const std::string& folder, bool fullText,
                                   const std::function<void(std::size_t)>& seen) {
    const std::vector<std::string> words = MailSearchWords(text);
    std::vector<TMailFile> hits;
    // Without this return, a blank search would match every mail.
    if (words.empty()) return hits;
    std::vector<Candidate> candidates;
    {
        LockGuard lock(MailHeadLock);
        // Index lines are compared in encoded form, so tombstones and other folders are skipped
        // before a record is read.
        const std::string tombstone = EncodeStoreLine("1");
        const std::string wanted = EncodeStoreLine(folder);
        std::size_t count = 0;
        for (const std::size_t r : MailHeadList.Records()) {
            // Counts skipped records as well, and calls seen while MailHeadLock is held.
            if (++count % ProgressEvery == 0 && seen) seen(count);
            if (MailHeadList[r + L::Deleted] == tombstone) continue;
            if (folder != AllFolders && MailHeadList[r + L::Folder] != wanted) continue;
            if (!MailHeadRecordReads(r)) continue;
            Candidate c;
            ReadMailHeadRecord(c.mail, r);
            c.header = HeaderText(c.mail);
            c.match = HasAllWords(c.header, words);
            // A header miss is kept only when its text will still be searched.
            if (c.match || fullText) candidates.push_back(std::move(c));
        }
    }
    if (fullText) SearchTexts(candidates, words);
    for (Candidate& c : candidates)
        if (c.match) hits.push_back(std::move(c.mail));
    return hits;
}

// "Mail.EML" with n 2 and ".eml" gives "Mail2.eml"; the size test keeps the subtraction from
// wrapping on shorter names.
std::string ExportFileName(const std::string& chosen, int n, std::string_view extension) {
    std::string base = chosen;
    if (base.size() >= extension.size() &&
        UnicodeLowerCase(base.substr(base.size() - extension.size())) == UnicodeLowerCase(extension))
        base.resize(base.size() - extension.size());
    return base + std::to_string(n) + std::string(extension);
}

} // namespace zora

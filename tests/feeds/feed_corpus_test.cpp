// The feed parser on every feed of the corpus, beside feedparser (the Debian
// package, run by tests/feeds/feedparser_oracle.py) as the oracle: the same
// item titles and links in the same order, blanks at either end aside. Where
// the two differ by design the file is listed below with the reason.

#include "core/file_helpers.h"
#include "feeds/feed_document.h"
#include "tests/support/paths.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The defaulted comparison covers title and link, so comparing two vectors of entries also checks
// their number and order.
struct Entry {
    std::string title, link;
    bool operator==(const Entry&) const = default;
};

// `bozo` is only shown in the failure message; it has no part in the comparison.
struct Expected {
    bool bozo = false;
    std::vector<Entry> entries;
};

// Files where our items differ from feedparser's entries, and why.
const std::map<std::string, std::string> kDifferences = {
    {"encoding/bozo_double-encoded-html.xml",
     "not well-formed (an entity no DTD declares): a page without items; feedparser reads it loosely"},
    {"encoding/http_encoding_attribute_crash.xml", "Atom: its entry is not an item"},
    {"rss/item_category_image.xml",
     "the item has no title of its own; feedparser takes that of an image inside its category"},
    {"rss/item_dc_title.xml", "the title is dc:title; only the element named title is the item's title"},
    {"rss/item_guid.xml",
     "feedparser makes a permanent guid the link; the page links only the item's own link element"},
    {"rss/item_guid_guidislink.xml",
     "feedparser makes a permanent guid the link; the page links only the item's own link element"},
    {"rss/item_guid_isPermaLink_guidislink.xml",
     "feedparser makes a permanent guid the link; the page links only the item's own link element"},
    {"rss/item_guid_isPermaLink_map_link.xml",
     "feedparser makes a permanent guid the link; the page links only the item's own link element"},
    {"rss/item_guid_map_link.xml",
     "feedparser makes a permanent guid the link; the page links only the item's own link element"},
};

// Applied to both sides before comparing, so that blanks at the ends cannot count as a difference.
// Text made only of blanks becomes empty.
std::string Trimmed(std::string text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t from = 0;
    while (from < text.size() && blank(text[from]))
        ++from;
    return text.substr(from);
}

// Turns pairs of hex digits back into bytes, so `4142` gives `AB`. Hex keeps blanks and line
// breaks inside a title from splitting the oracle's lines.
std::string Unhex(const std::string& hex) {
    // A dash stands for an empty text, which would otherwise vanish when the line is split at
    // blanks.
    if (hex == "-") return {};
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::vector<std::string> CorpusFeeds() {
    std::vector<std::string> files;
    for (const char* folder : {"feeds/rss", "feeds/encoding"})
        for (const auto& e : std::filesystem::directory_iterator(test::CorporaDir() + "/" + folder))
            if (e.path().extension() == ".xml") files.push_back(e.path().string());
    // Directory order is unspecified; sorting makes the order of the failures repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// feedparser's entries of every file, by file.
std::map<std::string, Expected> RunOracle(const std::vector<std::string>& files) {
    // All files go into one command, so Python starts once instead of once for each feed.
    std::string command = "/usr/bin/python3 " + test::SourceDir() + "/tests/feeds/feedparser_oracle.py";
    for (const std::string& f : files)
        command += " '" + f + "'";
    std::map<std::string, Expected> result;
    FILE* pipe = ::popen(command.c_str(), "r");
    // The empty map is caught by the caller, which checks the number of results.
    if (pipe == nullptr) return result;
    std::string output;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    ::pclose(pipe);
    std::istringstream lines(output);
    std::string line;
    Expected* current = nullptr;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string a, b;
        words >> a >> b;
        // A line starting with `===` opens a file and carries its path and the bozo flag; the
        // lines after it are that file's entries. Creating the map entry here means that a feed
        // without items still counts as answered.
        if (a == "===") {
            std::string bozo;
            words >> bozo;
            // The pointer stays valid while more files are added, because inserting into a
            // std::map does not move its elements.
            current = &result[b];
            current->bozo = bozo == "1";
        } else if (current != nullptr) {
            current->entries.push_back({Trimmed(Unhex(a)), Trimmed(Unhex(b))});
        }
    }
    return result;
}

// The Content-Type the file's comment says it is served with.
std::string HttpCharset(const std::string& bytes) {
    // The charset may be quoted and ends at a quote, blank or semicolon: `Header: Content-type:
    // text/xml; charset="utf-8"` gives `utf-8`. The match cannot run past the header's line, and
    // without one the result is empty.
    static const std::regex header(R"(Header:\s*Content-type:[^\r\n]*charset=\s*"?([^"\s;]*))",
                                   std::regex::icase);
    std::smatch m;
    return std::regex_search(bytes, m, header) ? m[1].str() : std::string();
}

std::string Show(const std::vector<Entry>& entries) {
    std::string out;
    for (const Entry& e : entries)
        out += "  [" + e.title + "] <" + e.link + ">\n";
    return out.empty() ? "  (none)\n" : out;
}

TEST(FeedCorpus, ItemTitlesAndLinksAsFeedparserFindsThem) {
    const std::vector<std::string> files = CorpusFeeds();
    // The fixed count makes a missing or partly copied corpus fail instead of passing with fewer
    // feeds. It has to change along with the corpus.
    ASSERT_EQ(files.size(), 273u);
    const std::map<std::string, Expected> oracle = RunOracle(files);
    // Stopping here also keeps the lookup of each file below from running against an incomplete
    // result.
    ASSERT_EQ(oracle.size(), files.size()) << "feedparser did not run (python3-feedparser)";
    int same = 0;
    for (const std::string& file : files) {
        const std::string bytes = ReadFileToString(file);
        const FeedDocument doc = ParseFeed(bytes, HttpCharset(bytes));
        std::vector<Entry> ours;
        for (const FeedItem& item : doc.Items)
            ours.push_back({Trimmed(item.Title), Trimmed(item.Link)});
        // Folder and file name, such as `rss/item_guid.xml`, form the key used in kDifferences,
        // wherever the corpus lies.
        const std::string name = std::filesystem::path(file).parent_path().filename().string() + "/" +
                                 std::filesystem::path(file).filename().string();
        const auto listed = kDifferences.find(name);
        const Expected& theirs = oracle.at(file);
        // The list is held to both ways: a listed file that agrees fails, and so does an unlisted
        // one that differs. For a listed file any difference passes, as the reason given there is
        // not checked.
        if (ours == theirs.entries) {
            ++same;
            EXPECT_EQ(listed, kDifferences.end()) << name << " agrees now; take it off the list";
            continue;
        }
        EXPECT_NE(listed, kDifferences.end())
            << name << (doc.Parsed ? "" : " (" + doc.Error + ")") << "\nours:\n"
            << Show(ours) << "feedparser's" << (theirs.bozo ? " (bozo)" : "") << ":\n"
            << Show(theirs.entries);
    }
    std::printf("%d of %zu feeds give feedparser's titles and links\n", same, files.size());
}

} // namespace
} // namespace zora

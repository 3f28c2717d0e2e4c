#include "core/string_list.h"
#include "store/crlf_text.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Whether every line ends in CR LF and no CR or LF stands alone.
bool AllCrLf(const std::string& text) {
    if (!text.empty() && text.back() != '\n') return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((text[i] == '\r') != (i + 1 < text.size() && text[i + 1] == '\n') ||
            (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')))
            return false;
    return true;
}

// Texts of every length around the 64-byte blocks the search reads, line
// breaks of every kind falling anywhere in them, lone ones now and then. Each
// text is in memory of its exact size, so that a read past it is caught.
TEST(CrLfText, MarksAndLinesAgreeWithALineByLineReading) {
    std::mt19937 rng(5);
    int crLfTexts = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const std::size_t length = rng() % 300;
        const bool lone = round % 4 == 0;
        while (text.size() < length) {
            const unsigned pick = rng() % 16;
            text += pick < 3 ? "\r\n" : (lone && pick == 3 ? "\r" : (lone && pick == 4 ? "\n" : "x"));
        }
        if (round % 2 == 0) text += "\r\n";
        SCOPED_TRACE(testing::PrintToString(text));
        const std::vector<char> exact(text.begin(), text.end());
        const char* const begin = exact.data();
        const char* const end = begin + exact.size();
        for (const std::size_t every : {std::size_t{1}, std::size_t{3}, std::size_t{8}}) {
            std::vector<std::uint64_t> marks;
            std::size_t lines = 0;
            const bool crLf = MarkCrLfLines({begin, exact.size()}, marks, lines, every);
            ASSERT_EQ(crLf, AllCrLf(text));
            if (!crLf) continue;
            ++crLfTexts;
            const std::vector<std::string> want = SplitLines(text);
            ASSERT_EQ(lines, want.size());
            ASSERT_EQ(marks.size(), (want.size() + every - 1) / every);
            for (std::size_t m = 0; m < marks.size(); ++m) {
                const std::size_t first = m * every, rest = want.size() - first;
                ASSERT_EQ(SkipCrLfLines(begin, end, first), begin + marks[m]);
                std::vector<std::string_view> got(rest);
                EXPECT_EQ(ReadCrLfLines(begin + marks[m], end, got.data(), rest), end);
                for (std::size_t k = 0; k < rest; ++k)
                    ASSERT_EQ(got[k], want[first + k]) << "from mark " << m << ", line " << first + k;
                EXPECT_EQ(SkipCrLfLines(begin + marks[m], end, rest), end);
            }
        }
    }
    EXPECT_GT(crLfTexts, 1000);
}

} // namespace
} // namespace zora

#include "mainwindow/row_texts.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

void ExpectTexts(const RowTexts& got, const std::array<std::string, RowTexts::Count>& want) {
    for (std::size_t f = 0; f < RowTexts::Count; ++f) {
        const auto field = static_cast<RowTexts::Field>(f);
        EXPECT_EQ(got.Get(field), want[f]) << "field " << f;
        EXPECT_EQ(got.CStr(field)[want[f].size()], '\0') << "field " << f; // collation reads it in place
    }
}

// Texts of any length and any bytes read back as they were put, after a
// copy and after one of them is set anew; the lengths' form changes at 128
// and 16384 bytes.
TEST(RowTexts, EveryTextReadsBackAsPutWhateverItsLengthAndBytes) {
    using Texts = std::array<std::string, RowTexts::Count>;
    const Texts cases[] = {
        {"", "", "", "", "", ""},
        {"a@x", "Subject", "b@x", "Inbox\\", "45000.5-<id@x>", "45000.5"},
        {std::string(127, 'f'), std::string(128, 's'), std::string(16383, 't'), std::string(16384, 'o'),
         std::string(70000, 'i'), ""},
        {std::string("a\0b", 3), "Grüße, 日本語", "", "\\", std::string(1, '\0'), "39812.75"},
    };
    for (const Texts& c : cases) {
        const RowTexts texts({c[0], c[1], c[2], c[3], c[4], c[5]});
        ExpectTexts(texts, c);
        RowTexts copy = texts;
        ExpectTexts(copy, c);
        for (std::size_t f = 0; f < RowTexts::Count; ++f) {
            Texts want = c;
            want[f] = std::string(200, 'n');
            RowTexts changed = texts;
            changed.Set(static_cast<RowTexts::Field>(f), want[f]);
            ExpectTexts(changed, want);
            copy = changed;
            ExpectTexts(copy, want);
        }
        ExpectTexts(texts, c); // a text set anew is the changed row's own
    }
    ExpectTexts(RowTexts{}, {"", "", "", "", "", ""});
}

// Rows of one fill share pieces of an arena, a row larger than a piece gets
// one of its own, and each row's texts last as long as the row.
TEST(RowTexts, RowsFromAnArenaKeepTheirTextsWhenTheArenaAndTheOtherRowsGo) {
    std::vector<RowTexts> rows;
    std::vector<std::string> subjects;
    {
        RowTextArena arena;
        for (std::size_t i = 0; i < 3000; ++i) {
            subjects.push_back(std::string(i % 97 == 0 ? 70000 : i % 50, static_cast<char>('a' + i % 26)) +
                               std::to_string(i));
            rows.emplace_back(RowTexts::Texts{"f", subjects.back(), "t", "F\\", std::to_string(i), "1"},
                              nullptr, &arena);
        }
    }
    std::vector<RowTexts> kept;
    for (std::size_t i = 0; i < rows.size(); i += 7)
        kept.push_back(rows[i]);
    rows.clear();
    for (std::size_t k = 0; k < kept.size(); ++k)
        ExpectTexts(kept[k], {"f", subjects[k * 7], "t", "F\\", std::to_string(k * 7), "1"});
}

} // namespace
} // namespace zora

#pragma once
// The message-box texts and the tips of the day. Both have English texts
// built in, which serve until a language has been applied; a language then
// supplies them from its entries 65-110 (messages) and 111-143 (tips).

#include <array>
#include <string_view>

namespace zora {

constexpr int kMessageCount = 46;
constexpr int kTipCount = 33;
constexpr int kFirstMessageEntry = 65;
constexpr int kFirstTipEntry = 111;

// Callers join some texts with others, so their blanks are part of them.
extern const std::array<std::string_view, kMessageCount> kEnglishMessageTexts;
extern const std::array<std::string_view, kTipCount> kEnglishTipTexts;

// Fills MessageTexts and TipTexts with the built-in English texts.
void BuildMessageTable();

// Refills MessageTexts and TipTexts from LanguageTexts.
void RebuildMessageTables();

} // namespace zora

#pragma once
// The texts of a filter rule's codes in the current language, for the rule
// list and the editor's drop-down lists (whose item positions are the
// codes). Main thread.

#include <string>

namespace zora {

inline constexpr int kRuleKindCount = 5;
inline constexpr int kRuleConditionCount = 20;
inline constexpr int kRuleActionCount = 15;

// A code outside the table leaves the text as it is.
void FilterRuleKindText(int code, std::string& text);
void FilterFieldText(int code, std::string& text);
void FilterDoActionText(int code, std::string& text);

} // namespace zora

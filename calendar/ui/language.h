#pragma once
// The calendar windows' texts: a language entry, or the English text while
// no language is loaded.

#include "core/language_texts.h"

#include <QString>

namespace zora {

inline QString Lang(std::size_t entry, const char* english) {
    const std::string text = LanguageTexts[entry];
    return text.empty() ? QString::fromUtf8(english) : QString::fromStdString(text);
}

} // namespace zora

#pragma once
// Small text and list functions shared across the program. Texts are byte
// strings; case is ASCII case (A to Z only). Pure functions, safe on any thread.

#include "core/string_list.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zora {

// Non-overlapping occurrences, counted left to right, case-sensitive; 0 when
// either argument is empty.
int CountOccurrences(std::string_view substring, std::string_view text);

// Every occurrence of oldText replaced, case-sensitive, left to right; the
// replaced text is not scanned again. An empty oldText changes nothing.
std::string ReplaceText(std::string_view text, std::string_view oldText, std::string_view newText);

// The characters after the first double quote up to the next one (or the end),
// trailing blanks removed but never the first character; empty without a quote.
std::string TextBetweenQuotes(std::string_view text);

std::string RemoveChar(std::string_view text, char c);

// Every NUL, LF and CR becomes a blank; the length stays.
void BlankControlChars(std::string& text);
void BlankControlChars(char* text, std::size_t size);

// The characters after the first "-"; a text without "-" comes back whole.
std::string TextAfterDash(std::string_view text);

// Removes every line equal, ignoring ASCII case, to an earlier one; the first
// of each and the order of the rest stay.
void RemoveDuplicateLines(StringList& list);

// 1 when a < b, else 0.
int IntLess(std::int64_t a, std::int64_t b);

// Compares two digit strings without leading zeros as numbers: 1 when a is
// the smaller, 0 when it is the larger, -1 when they are equal.
int CompareNumberStrings(std::string_view a, std::string_view b);

// Every byte but the unreserved ones of a URL (letters, digits, "-", ".",
// "_", "~") and those of `keep` as "%" and two upper-case hex digits.
std::string PercentEncoded(std::string_view text, std::string_view keep = {});

} // namespace zora

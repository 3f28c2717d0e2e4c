#pragma once
// Small pure string functions over mail addresses and words: bare lower-case
// addresses out of header and address-book texts, the recipient-list text of
// the message index, a case-blind substring test and the look-alike folding of
// the spam-word test. Lower-casing is ASCII only.

#include <string>
#include <string_view>

namespace zora {

// Every address of the text once, lower-cased, each followed by "; ", the one
// found last first; "," counts as ";", quoted display names are dropped, and
// the excluded address (compared lower-cased) is left out.
std::string SplitAddressList(std::string_view text, std::string_view excluded);

// The address inside "<...>", else the text up to the first "(" or blank,
// else the whole text; lower-cased.
std::string ExtractAddress(std::string_view text);

// The display form of a sender: `"name" <address>` with both lower-cased, or
// the lower-cased address alone when there is no name or the name is the
// address as written.
std::string AddressOfFromField(std::string_view text);

// Whether the needle occurs in the text, ignoring ASCII case. An empty needle
// is always contained.
bool ContainsText(std::string_view needle, std::string_view text);

// A UTF-8 word lower-cased and, when longer than one character, stripped of
// separators with look-alike characters folded ("0" to "o", "$" to "s", "é"
// to "e", ...) so that disguised spam words still match.
std::string NormalizeLookalikes(std::string_view word);

} // namespace zora

#pragma once
// A quick look at the stored text of a mail that can tell, before the text
// is parsed, that a word is not in the text the search reads from it
// (GetStoredMessageText). It answers only for a mail whose text reaches the
// reader as it is stored: no transfer encoding, no charset that could make
// ASCII letters of other bytes, no part that brings text from elsewhere.
// Then every run of ASCII characters in the text read, lowercased, stands in
// the stored text, lowercased in ASCII, except where lines break and where
// HTML is wrapped in DisplayUtf8Head and DisplayUtf8Tail.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

class RawWordScreen {
public:
    // The words as the search lowered them.
    explicit RawWordScreen(const std::vector<std::string>& words);

    // Whether the stored text shows that one of the words numbered in
    // `wanted` is not in the mail's text. `scratch` is any buffer; keeping it
    // between calls saves its allocation.
    bool RulesOut(std::string_view stored, std::span<const std::size_t> wanted, std::string& scratch) const;

private:
    // For each word, the ASCII runs that must stand in the stored text; none
    // when the word cannot be ruled out that way.
    std::vector<std::vector<std::string>> pieces_;
};

// Whether a stored text, lowercased in ASCII, reaches the reader as it is
// stored, as the screen needs it.
bool ReachesReaderAsStored(std::string_view lowered);

// The charsets that decode every ASCII byte to itself and every other byte
// to characters that do not lowercase to ASCII ones.
std::span<const std::string_view> ScreenedCharsets();

} // namespace zora

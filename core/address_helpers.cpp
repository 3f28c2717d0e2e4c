#include "core/address_helpers.h"

#include "core/ascii.h"
#include "core/text_helpers.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace zora {

namespace {

bool IsAddressDelimiter(char c) {
    return c == '"' || c == '<' || c == '>' || c == ' ' || c == ';';
}

// Removes the first quoted part, from a double quote through the next one; a
// lone quote becomes "_". Returns false when there was no quote to remove.
bool RemoveFirstQuoted(std::string& text) {
    const std::size_t open = text.find('"');
    if (open == std::string::npos) return false;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) {
        text[open] = '_';
        return false;
    }
    text.erase(open, close - open + 1);
    return true;
}

// The text after the first "<" up to the next ">" (or the end); empty without "<".
std::string_view InAngleBrackets(std::string_view text) {
    const std::size_t open = text.find('<');
    if (open == std::string_view::npos) return {};
    const std::string_view rest = text.substr(open + 1);
    return rest.substr(0, rest.find('>'));
}

// The address part of a text: in angle brackets, else up to the first "(" or
// blank, else the whole text.
std::string_view AddressPart(std::string_view text) {
    std::string_view address = InAngleBrackets(text);
    if (address.empty()) address = text.substr(0, text.find_first_of("( "));
    if (address.empty()) address = text;
    return address;
}

std::size_t Utf8Length(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

} // namespace

std::string SplitAddressList(std::string_view text, std::string_view excluded) {
    std::string work(text);
    std::replace(work.begin(), work.end(), ',', ';');
    while (RemoveFirstQuoted(work)) {
    }
    const std::string excludedLower = AsciiLowerCase(excluded);
    std::vector<std::string> found;
    for (std::size_t i = 0; i < work.size(); ++i) {
        if (work[i] != '@') continue;
        std::size_t start = i;
        while (start > 0 && !IsAddressDelimiter(work[start - 1]))
            --start;
        std::size_t end = i + 1;
        while (end < work.size() && !IsAddressDelimiter(work[end]))
            ++end;
        std::string address = AsciiLowerCase(std::string_view(work).substr(start, end - start));
        if (address != excludedLower && std::find(found.begin(), found.end(), address) == found.end()) {
            found.push_back(std::move(address));
        }
        i = end - 1;
    }
    std::string result;
    for (auto it = found.rbegin(); it != found.rend(); ++it)
        result += *it + "; ";
    return result;
}

std::string ExtractAddress(std::string_view text) {
    return AsciiLowerCase(AddressPart(text));
}

std::string AddressOfFromField(std::string_view text) {
    std::string name;
    if (const std::size_t open = text.find('"'); open != std::string_view::npos) {
        const std::string_view rest = text.substr(open + 1);
        name = rest.substr(0, rest.find('"'));
    }
    std::string remaining(text);
    RemoveFirstQuoted(remaining);
    const std::string_view address = AddressPart(remaining);
    if (name.empty()) {
        if (const std::size_t open = remaining.find('('); open != std::string::npos) {
            const std::string_view rest = std::string_view(remaining).substr(open + 1);
            name = rest.substr(0, rest.find(')'));
        }
    }
    if (name.empty()) name = remaining.substr(0, remaining.find('<'));
    name = AsciiLowerCase(name);
    const std::string lowerAddress = AsciiLowerCase(address);
    if (name.empty() || name == address) return lowerAddress;
    return "\"" + name + "\" <" + lowerAddress + ">";
}

bool ContainsText(std::string_view needle, std::string_view text) {
    return AsciiLowerCase(text).find(AsciiLowerCase(needle)) != std::string::npos;
}

std::string NormalizeLookalikes(std::string_view word) {
    std::string out = AsciiLowerCase(word);
    if (Utf8Length(out) <= 1) return out;
    std::erase_if(out, [](char c) { return std::string_view(" .,_-*'").find(c) != std::string_view::npos; });
    // Program texts are UTF-8, so the accented letters and the euro sign are
    // folded as their UTF-8 sequences.
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 16> kFolds = {{
        {"0", "o"},
        {"\xE2\x82\xAC", "e"}, // euro sign
        {"@", "a"},
        {"4", "a"},
        {"$", "s"},
        {"1", "i"},
        {"|", "i"},
        {"\xC3\xA1", "a"}, // á
        {"\xC3\xA0", "a"}, // à
        {"\xC3\xA2", "a"}, // â
        {"\xC3\xAC", "i"}, // ì
        {"\xC3\xAD", "i"}, // í
        {"\xC3\xAE", "i"}, // î
        {"\xC3\xAA", "e"}, // ê
        {"\xC3\xA8", "e"}, // è
        {"\xC3\xA9", "e"}, // é
    }};
    for (const auto& [from, to] : kFolds)
        out = ReplaceText(out, from, to);
    return out;
}

} // namespace zora

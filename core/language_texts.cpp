/*
 * Reads the numbered interface texts from the language files and keeps them in lists that other
 * threads may read by index. A load builds its vector locally from the English file, lays the
 * chosen language over it by entry number and hands the result to TextList::Assign, which holds
 * LanguageLock only for the exchange. The message and tip tables are derived from the published
 * list, so they are rebuilt last.
 */
#include "core/language_texts.h"

#include "core/locks.h"
#include "core/message_tables.h"
#include "core/number_text.h"
#include "core/text_file.h"

#include <filesystem>

namespace zora {

TextList LanguageTexts;
TextList MessageTexts;
TextList TipTexts;
std::string QuestionCaption;
std::string InfoCaption;

namespace {

namespace fs = std::filesystem;

// Lines 1 to 7 of a language file are not entries.
constexpr std::size_t kFirstEntryLine = 7; // 0-based

// The bytes of the first `count` characters of UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
    // Counts lead bytes only, since a byte of the form 10xxxxxx continues a character. The loop
    // stops at the lead byte of character count + 1, so the cut never falls inside a sequence.
    std::size_t end = 0;
    for (std::size_t seen = 0; end < text.size(); ++end) {
        const bool starts = (static_cast<unsigned char>(text[end]) & 0xC0) != 0x80;
        if (starts && seen++ == count) break;
    }
    return text.substr(0, end);
}

// The number part of a language line: the characters before a ':' among its
// first four characters, else the first four.
std::string_view NumberPart(std::string_view line) {
    // A line starting with 12:"Open" has the head 12:" and gives 12; one starting with 1234: has
    // the head 1234, where find returns npos and substr keeps all four.
    const std::string_view head = FirstCharacters(line, 4);
    return head.substr(0, head.find(':'));
}

std::vector<std::string> ReadEntries(const std::string& path) {
    const DecodedText file = LoadTextFile(path);
    std::vector<std::string> entries;
    // Every line from the eighth on yields an entry, an empty one if it has no quoted text,
    // because the position in the vector is the entry number.
    for (std::size_t i = kFirstEntryLine; i < file.lines.size(); ++i)
        entries.push_back(ExtractQuotedText(file.lines[i]));
    return entries;
}

std::string EnglishPath(const std::string& programFolder) {
    return (fs::path(programFolder) / "Languages" / "English.txt").string();
}

} // namespace

std::string TextList::operator[](std::size_t index) const {
    LockGuard guard(LanguageLock);
    return index < texts_.size() ? texts_[index] : std::string();
}

std::size_t TextList::Count() const {
    LockGuard guard(LanguageLock);
    return texts_.size();
}

std::vector<std::string> TextList::Texts() const {
    LockGuard guard(LanguageLock);
    return texts_;
}

void TextList::Assign(std::vector<std::string> texts) {
    // Receives the old texts under the lock and frees them when the function ends, after the guard
    // is gone, so readers do not wait while the strings are destroyed.
    std::vector<std::string> old;
    {
        LockGuard guard(LanguageLock);
        old.swap(texts_);
        texts_.swap(texts);
    }
}

void TextList::Delete(std::size_t index) {
    LockGuard guard(LanguageLock);
    if (index < texts_.size()) texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string ExtractQuotedText(std::string_view line) {
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    if (first == std::string_view::npos || last == first) return {};
    return std::string(line.substr(first + 1, last - first - 1));
}

std::string LanguageFilePath(const std::string& programFolder, const std::string& name) {
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos)
        return {};
    return (fs::path(programFolder) / "Languages" / (name + ".txt")).string();
}

void LoadEnglishTexts(const std::string& programFolder) {
    LanguageTexts.Assign(ReadEntries(EnglishPath(programFolder)));
}

void LoadLanguage(const std::string& programFolder, const std::string& name) {
    std::vector<std::string> texts = ReadEntries(EnglishPath(programFolder));
    const std::string path = name == "English" ? std::string() : LanguageFilePath(programFolder, name);
    std::error_code ec;
    if (!path.empty() && fs::is_regular_file(path, ec)) {
        // Passes a copy, since texts is still changed below and published again at the end.
        LanguageTexts.Assign(texts); // English is in force whatever the overlay meets
        const DecodedText file = LoadTextFile(path);
        for (std::size_t i = kFirstEntryLine; i < file.lines.size(); ++i) {
            const std::string& line = file.lines[i];
            const std::string_view number = NumberPart(line);
            const auto entry = ParseInt(number);
            std::string error;
            if (!entry)
                error = "'" + std::string(number) + "' is not a valid integer value";
            else if (*entry < 0 || static_cast<std::size_t>(*entry) >= texts.size())
                error = "List index out of bounds (" + std::to_string(*entry) + ")";
            if (!error.empty()) {
                // Publishes the entries laid over so far before throwing; the throw skips
                // RebuildMessageTables.
                LanguageTexts.Assign(std::move(texts));
                throw LanguageFileError(path + ", line " + std::to_string(i + 1) + ": " + error);
            }
            texts[static_cast<std::size_t>(*entry)] = ExtractQuotedText(line);
        }
    }
    LanguageTexts.Assign(std::move(texts));
    RebuildMessageTables();
}

} // namespace zora

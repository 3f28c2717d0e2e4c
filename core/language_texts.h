#pragma once
// The numbered texts of the user interface. "Languages/English.txt" in the
// program folder is the complete list; another language is laid over it
// entry by entry, so whatever a language lacks stays English.
//
// A language file: lines 1 to 7 are not read; from line 8 on, one entry a
// line, its text between the first and the last double quote. In
// "English.txt" line 8 + N is entry N; other files begin each line with the
// entry number and a colon.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// A list of UTF-8 texts read by index from any thread. Every access holds
// LanguageLock, so a reader sees a text of the old list or of the new one,
// never a list being filled.
class TextList {
public:
    // The text at the index; empty past the end.
    std::string operator[](std::size_t index) const;
    std::size_t Count() const;
    std::vector<std::string> Texts() const;
    void Assign(std::vector<std::string> texts);
    // Removes one text; nothing past the end.
    void Delete(std::size_t index);

private:
    std::vector<std::string> texts_;
};

// Entry N is LanguageTexts[N]; MessageTexts holds the 46 message-box texts
// and TipTexts the tips of the day.
extern TextList LanguageTexts;
extern TextList MessageTexts;
extern TextList TipTexts;

// The titles of the program's question boxes (entry 761 once a language has
// been applied) and of its information boxes. Main thread only.
extern std::string QuestionCaption;
extern std::string InfoCaption;
constexpr std::size_t kQuestionCaptionEntry = 761;

// A line of a language file that cannot be laid over the English texts.
class LanguageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The text between the first and the last double quote; empty when the line
// has fewer than two. Nothing is unescaped.
std::string ExtractQuotedText(std::string_view line);

// The file of a language, or empty when the name could lead out of the
// language folder.
std::string LanguageFilePath(const std::string& programFolder, const std::string& name);

// Replaces LanguageTexts with the entries of "English.txt". Throws FileError
// when the file cannot be read, leaving the texts as they were.
void LoadEnglishTexts(const std::string& programFolder);

// Loads English, lays the named language over it (a missing file is no
// error) and rebuilds MessageTexts and TipTexts from the result; the windows
// then take the texts. Throws FileError when "English.txt" cannot be read,
// and LanguageFileError at a line whose entry number is not a number or not
// an English entry: the entries laid over before it stay, the message and
// tip tables keep their texts.
void LoadLanguage(const std::string& programFolder, const std::string& name);

} // namespace zora

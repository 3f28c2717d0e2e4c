#pragma once
// The five default template texts of a profile, each in a UTF-16 LE file
// (mark FF FE) of the profile folder: the new-mail, reply, forward, print and
// reading-confirmation templates. The options dialog edits them; the compose
// window and printing read the files.

#include <optional>
#include <string>
#include <vector>

namespace zora {

enum class TemplateText { New, Reply, Forward, Print, Confirmation };
constexpr int kTemplateTextCount = 5;

// "NewTemplate.dat", "ReplyTemplate.dat", "ForwardTemplate.dat",
// "PrintTemplate.dat", "RCTemplate.dat".
const char* TemplateFileName(TemplateText text);

// The text a profile without the file has (the new-mail one is empty).
std::vector<std::string> BuiltInTemplateLines(TemplateText text);

// The lines of UserFolder's file, or nothing when it does not exist.
// Throws FileError when it cannot be read.
std::optional<std::vector<std::string>> LoadTemplateText(TemplateText text);

// Writes the lines to UserFolder's file by a safe save. Throws FileError.
void SaveTemplateText(TemplateText text, const std::vector<std::string>& lines);

struct DefaultTemplates {
    std::vector<std::string> newMail, reply, forward;
};

// The new-mail, reply and forward templates for the background picture and
// the vCard file (names of files in the profile folder; empty: not used).
DefaultTemplates RewriteDefaultTemplates(const std::string& pictureFile, const std::string& vCardFile);

// The read-only reference of the template macros shown on the Commands page.
std::string TemplateMacroReference();

} // namespace zora

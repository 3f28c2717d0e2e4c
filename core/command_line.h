#pragma once
// The command line of the program and the hand-over of a second start's
// arguments to the running instance. The hand-over text is every argument,
// the program path first, each followed by "|"; the receiver cuts it back
// into the same list and treats it exactly like its own command line.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

// The hand-over text of these arguments (argument 0 is the program path).
std::string JoinParameters(const std::vector<std::string>& arguments);

// The arguments of a received hand-over text: the text up to its first NUL,
// cut after every "|"; text after the last "|" is dropped.
std::vector<std::string> SplitHandOverText(std::string_view text);

// The tail of the text from its first "mailto" (any letter case) to its end;
// empty when the text holds none.
std::string ExtractMailtoPart(std::string_view text);

// What the arguments open.
class CommandLineWindows {
public:
    virtual ~CommandLineWindows() = default;
    virtual void OpenMailViewer(const std::string& file) = 0;
    virtual void ImportVCardToEditor(const std::string& file) = 0;
    virtual void ForceForeground() = 0;
    // A new mail with no recipient, subject or body; the attachment text
    // lists the files, each followed by "; ".
    virtual void OpenNewMailWithAttachments(const std::string& attachmentText) = 0;
    // A new mail addressed by the text from "mailto" on.
    virtual void OpenMailtoEditor(const std::string& mailto) = 0;
};

// Acts on an argument list whose first entry is a program path: every
// existing ".eml" file opens in a viewer and every ".vcf" file in the contact
// editor (extensions in any letter case); the other existing files from
// argument 1 on become the attachments of one new mail; then, when the
// arguments from 1 on joined with blanks hold "mailto", a second new mail is
// opened for it.
void HandleParameters(const std::vector<std::string>& arguments, CommandLineWindows& windows);

} // namespace zora

/*
 * Joins arguments into one text, splits such a text again, and acts on a list of arguments through
 * the windows interface. HandleParameters passes on .eml and .vcf files as it meets them, but
 * collects other files and the joined text, so the attachments and a mailto text are each opened
 * once, after the loop.
 */
#include "core/command_line.h"

#include "core/ascii.h"

#include <filesystem>

namespace zora {

namespace {

bool IsExistingFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::string LowerExtension(const std::string& path) {
    return AsciiLowerCase(std::filesystem::path(path).extension().string());
}

} // namespace

std::string JoinParameters(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) {
        text += argument;
        text += '|';
    }
    return text;
}

// A piece counts only when a bar closes it, as JoinParameters writes it: "a|b|" gives a and b,
// while "a|b|c" drops c. A NUL ends the text early.
std::vector<std::string> SplitHandOverText(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> pieces;
    for (std::size_t bar = text.find('|'); bar != std::string_view::npos; bar = text.find('|')) {
        pieces.emplace_back(text.substr(0, bar));
        text.remove_prefix(bar + 1);
    }
    return pieces;
}

std::string ExtractMailtoPart(std::string_view text) {
    // Lower-casing keeps the length, so the position found also fits the original text, which is
    // returned with its case unchanged.
    const std::size_t at = AsciiLowerCase(text).find("mailto");
    return at == std::string::npos ? std::string() : std::string(text.substr(at));
}

void HandleParameters(const std::vector<std::string>& arguments, CommandLineWindows& windows) {
    std::string joined;
    std::string attachments;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& entry = arguments[i];
        // Argument 0 stays out of the joined text and the attachments, but is still opened when it
        // is an .eml or .vcf file.
        if (i >= 1) {
            if (!joined.empty()) joined += ' ';
            joined += entry;
        }
        if (!IsExistingFile(entry)) continue;
        const std::string extension = LowerExtension(entry);
        if (extension == ".eml") {
            windows.OpenMailViewer(entry);
        } else if (extension == ".vcf") {
            windows.ImportVCardToEditor(entry);
        } else if (i >= 1) {
            attachments += entry + "; ";
        }
    }
    if (!attachments.empty()) {
        windows.ForceForeground();
        windows.OpenNewMailWithAttachments(attachments);
    }
    if (!ExtractMailtoPart(joined).empty()) {
        windows.ForceForeground();
        windows.OpenMailtoEditor(ExtractMailtoPart(joined));
    }
}

} // namespace zora

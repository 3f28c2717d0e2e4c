/*
 * Supplies the print template and, once the caller has expanded it, builds the page to print. The
 * quote macros are filled last, over the finished page, so they may stand anywhere in the
 * template.
 */
#include "mainwindow/print_page.h"

#include "compose/answer_page.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/html_conversion.h"
#include "core/string_list.h"

#include <filesystem>

namespace zora {

std::string PrintTemplateText() {
    const std::string path = UserFolder + "PrintTemplate.dat";
    std::error_code ec;
    // With the error_code form a path that cannot be examined counts as no template instead of
    // throwing.
    if (std::filesystem::is_regular_file(path, ec)) {
        try {
            StringList lines;
            lines.LoadFromFile(path);
            return lines.Text();
        } catch (const FileError&) {
            // an unreadable template prints the mail alone
        }
    }
    return "[%Text%]";
}

std::string BuildPrintPage(const TTemplate& expanded, std::string_view content, bool plainView) {
    const std::string page =
        "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>" +
        TextToHtmlBody(expanded.Text, expanded.IsHtml) + "</html>";
    return FillQuoteMacros(page, content, !plainView, plainView ? ">>" : "<<");
}

} // namespace zora

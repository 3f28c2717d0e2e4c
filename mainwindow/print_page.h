#pragma once
// The page a mail is printed from: the user's print template, expanded for
// the mail, with its quote macros filled from the mail's content.

#include "compose/template_expander.h"

#include <string>
#include <string_view>

namespace zora {

// The print template: the profile's "PrintTemplate.dat", lines joined by
// CR LF; "[%Text%]" alone when the profile has none that reads.
std::string PrintTemplateText();

// The page "MailP.html": the UTF-8 head line, the expanded template as a
// body, "</html>". In the plain view content is the text view's text (quoted
// with ">>", always HTML-escaped); in the HTML view it is the inner HTML of
// the shown page's body (quoted with "<<"). Text from the mail, quote macros
// included, is put in as it is and never expanded.
std::string BuildPrintPage(const TTemplate& expanded, std::string_view content, bool plainView);

} // namespace zora

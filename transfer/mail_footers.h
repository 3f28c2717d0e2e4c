#pragma once
// The program's footer under outgoing mail, with the AddSignature setting:
// two empty lines, 34 hyphens, "Sent by Zora-Mail" and the program's web
// address (HomePage of "VersionCheck.ini" in the program folder; an empty
// line without one). A body that is empty, or already holds the footer
// text in any case, gets none.

#include "core/string_list.h"

#include <string>

namespace zora {

inline constexpr const char* kFooterText = "Sent by Zora-Mail";

// The list's text after the footer step; the caller puts it back.
std::string AppendTextFooter(const StringList& body);
// The same for an HTML body, each footer line as a "<br>" line.
std::string AppendHtmlFooter(const StringList& body);

} // namespace zora

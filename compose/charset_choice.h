#pragma once
// The charset mode of a mail sent or stored from the compose window: 1
// (UTF-8) when "Unicode" or "HTML" is checked, and also when the text holds
// a character that ISO-8859-15 lacks, so that no character of the text part
// is replaced; otherwise 0 (ISO-8859-15).

#include <string_view>

namespace zora {

// The plain text of the document, UTF-8 (LoadEditorHtml with unicode).
int ChooseCharsetMode(bool unicodeChecked, bool htmlChecked, std::string_view plainText);

} // namespace zora

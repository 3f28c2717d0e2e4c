#pragma once
// The recipient fields of the compose window hold addresses separated by
// "; "; what is added to a field that holds some already is joined to them.

#include <string>
#include <string_view>

namespace zora {

// The field's text with the addresses after it: joined with "; " unless the
// text is empty or ends with ";" already (blanks after it count as its end);
// nothing is added for empty addresses.
std::string AppendAddresses(std::string_view field, std::string_view addresses);

} // namespace zora

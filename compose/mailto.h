#pragma once
// A "mailto:" address from the command line or a link, split into the
// recipient, the subject and the body of a new mail.

#include "store/mail_records.h"

#include <string_view>

namespace zora {

// Recognises "mailto:", "mailto: ", "mailto :" and "mailto : " in any letter
// case; the address runs to the first "?" (or "&"), the fields after it are
// separated by "&" and each "%xx" escape is decoded only after that split, so
// an escaped "&" or "=" stays text. "subject=" and "body=" are read in any
// order; other fields are ignored. A text without the prefix changes nothing.
void ParseMailtoArgument(std::string_view arg, TMailHead& head);

} // namespace zora

#pragma once
// A retrieved message comes with the transfer's dot-stuffing removed, but the
// message reader and the stored copy expect it: every line that begins with
// "." is read with one "." less, and a line "." alone ends the message.

#include <string>

namespace zora {

// Puts a further "." in front of every line (cut at LF, so a bare LF starts a
// line as it does for the reader) that begins with ".", whatever follows it,
// so that the reader gets back every line exactly as it was retrieved.
// Returns whether a line changed; the text is rewritten only then.
bool StuffLeadingDots(std::string& raw);

} // namespace zora

#pragma once
// Subjects, sender names and attachment file names with RFC 2047 encoded
// words turned into UTF-8. Only the charsets of the charset table are
// decoded (tried in its order); a word in any other charset stays as it
// stands. The input is 8-bit text read in the ANSI code page. Stateless: any
// thread may call.

#include <string>
#include <string_view>

namespace zora {

// Decodes every =?charset?q?...?= and =?charset?b?...?= word (markers in any
// case); "_" inside a decoded Q word becomes a blank. found tells whether a
// word was decoded. Unless keepUnderscores, a text without encoded words and
// without a blank gets each "_" turned into a blank. Blanks between two
// encoded words remain.
std::string DecodeEncodedWords(std::string_view value, bool& found, bool keepUnderscores);

// The subject decoder: DecodeEncodedWords without keeping underscores, except
// that a value without encoded words that is valid non-empty UTF-8 comes back
// unchanged when the message charset is a Unicode one.
std::string DecodeHeaderToUtf8(std::string_view value, std::string_view charset);

// A sender as the index writes it before decoding: `"name" <address>`, or the
// bare address when there is no name.
std::string SenderText(std::string_view name, std::string_view address);

// Decodes an attachment file name, also in the form whose question marks have
// become "_" (=_charset_q_..._=); every "_" left afterwards becomes a blank.
std::string DecodeEncodedFileName(std::string_view name);

} // namespace zora

#pragma once
// Mail bytes in a named charset turned into UTF-8 text. The charsets are a
// fixed table of 60 names compared exactly after ASCII lower-casing (no
// aliases, no trimming); anything else reads as the ANSI code page, so a
// caller always gets text of some kind. Stateless: each call opens its own
// converter, so any thread may call at any time.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zora {

// The 60 known names, lower case, in the order the header decoders try them.
std::span<const std::string_view> CharsetNames();

// The text decoded from the charset, or the ANSI reading of it when the name
// is empty, unknown, or its decoding gives nothing. Bytes the charset does not
// define become U+FFFD.
std::string DecodeCharset(std::string_view text, std::string_view charset);
// The same operation under the name some callers use.
std::string DecodeCharsetText(std::string_view text, std::string_view charset);

// An HTML text decoded from the charset it is labelled with, as a browser
// shows it when given its bytes: a name of the table as DecodeCharset has
// it; any other that the C library converts (GB2312, Big5, EUC-KR, ...)
// through it; US-ASCII, an empty or an unknown name as the ANSI code page.
std::string DecodeHtmlCharset(std::string_view text, std::string_view charset);

// The text decoded from a charset of the table; nothing when the name is not
// in the table or its converter is not available on this system.
std::optional<std::string> DecodeKnownCharset(std::string_view text, std::string_view charset);
// The text decoded from a charset of the table or, when the name is not in
// it, from one the C library converts; nothing when neither knows the name.
std::optional<std::string> DecodeNamedCharset(std::string_view text, std::string_view charset);

// The value of the first "charset" parameter (matched case-sensitively) of a
// Content-Type value, a header block or an HTML text; empty when there is none
// or the value starts with a double quote. The value ends at a blank, a line
// break, a double quote, ";" or the end of the text.
std::string ExtractCharsetParam(std::string_view text);

// "UTF-8" or "UNICODE" in any case.
bool IsUnicodeCharset(std::string_view charset);

// The text decoded from a Windows code page number (932, 1251, 65001, ...);
// empty for an empty text or a code page this system cannot convert.
std::string DecodeCodePage(std::string_view text, int codePage);

} // namespace zora

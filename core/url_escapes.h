#pragma once
// The "%xx" escapes of URLs and the canonical form of a local picture's
// address. Pure functions, safe on any thread.
#include <string>
#include <string_view>

namespace zora {

// Every "%" followed by two hexadecimal digits becomes that byte; any other
// "%" (at the end, or before "zz") stays as it is, and nothing is encoded.
// Escaped UTF-8 comes back as its bytes ("%C3%A9" is "é").
std::string DecodeUrlEscapes(std::string_view url);
// The same into `out`, which is left as it was for an empty URL; returns
// whether it was set.
bool DecodeUrlEscapesInto(std::string_view url, std::string& out);

// A local path as the file URL a browser writes into a page ("file://" and
// "/" as separator; blanks, controls, quotes, "<", ">" and bytes above 127
// escaped); a text that already has a scheme ("http://...") stays as it is.
std::string CanonicalizeUrl(std::string_view url);

} // namespace zora

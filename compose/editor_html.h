#pragma once
// The HTML of the compose window's document as the send and save paths read
// it, and the line breaks of its plain-text reading. Texts are UTF-8 byte
// strings; no state, any thread.

#include <string>
#include <string_view>

namespace zora {

// The charset the first META element of the page declares ("charset=" in
// its content, or its charset attribute), without quotes; empty when no META
// declares one. Text outside META elements (a title, the body) never counts.
std::string MetaCharset(std::string_view html);

// The page with the charset value of that META element replaced by
// newCharset; the page as it is when no META declares one.
std::string ReplaceMetaCharset(std::string_view html, std::string_view newCharset);

// A page in the charset its META element declares, decoded to UTF-8, with
// that META now declaring newCharset. A page that declares UTF-8 (any case)
// or nothing is only given the new charset name.
std::string ConvertHtmlToUtf8(std::string_view html, std::string_view newCharset);

// The serialised document made ready for sending and saving: every line feed
// not after a CR becomes CR LF, a leading UTF-8 byte-order mark goes, and a
// META that declares another charset than UTF-8 declares "utf-8" (the
// serialisation is Unicode already, whatever the page was loaded as).
std::string EditorHtmlFromDocument(std::string_view serialised);

// A CR LF after every "<br>", "</p>" and "</div>" (letters in any case, no
// blank or attribute inside) that no CR follows already, so that a reading
// of the text breaks its lines there. A "<br>" or "</p>" is looked at only
// when three characters or more follow it, a "</div>" when two or more do.
std::string BreakHtmlLines(std::string_view html);

} // namespace zora

#pragma once
// Crossing between plain text and HTML: four builders that turn plain text
// into HTML of different extent for the editor, the templates, printing and
// the previews, and the conversion of an HTML mail into readable text.
//
// Texts are byte strings holding UTF-8; lines of plain text are separated by
// CR, LF or CR LF, a last line without a break counts and an empty text has
// no lines. The builders read the settings EditorDefaultFontName and
// ComposeTextSize; none keeps state, so any thread may call.

#include <string>
#include <string_view>

namespace zora {

// True for an empty text and for a text of nothing but c.
bool IsOnlyChar(std::string_view text, char c);

// Rewrites a plain-text file (byte-order mark detected, else the ANSI code
// page) in place as a UTF-8 HTML page without a mark, one DIV a line. The
// file is replaced only when the whole page is built. Throws FileError.
void TextFileToHtmlFile(const std::string& fileName);

// An HTML body for the compose window: "<body><P>", a line ended by "<BR>"
// for every text line, "</P></body>". With isHtml the text comes back as it
// is. Invalid UTF-8 becomes U+FFFD.
std::string TextToHtmlBody(std::string_view text, bool isHtml);

// The text lines each ended by "<BR>", without a body around them; with
// isHtml the text as it is. Invalid UTF-8 becomes U+FFFD.
std::string TextToHtmlFragment(std::string_view text, bool isHtml);

// A whole HTML page of the text lines, their bytes unchanged, with the
// charset META head when withHead; with isHtml the text unchanged.
std::string TextToHtmlPage(std::string_view text, bool isHtml, bool withHead);

// Readable text of an HTML text: every tag a line break, except that the
// opening tags of links and images stay visible between two breaks to show
// their addresses; what <script> and <style> elements hold is dropped;
// entities decoded; blanks folded; at most one empty line in a row. A "<"
// that no ">" follows is text. Lines end with a single CR.
std::string HtmlToText(std::string_view html);

// The entities of the text decoded in one pass, each to UTF-8: "&quot;",
// "&amp;", "&lt;", "&gt;", "&nbsp;" (a blank), the Latin-1 names "&iexcl;"
// to "&yuml;" ("&brvbar;" gives "|", "&shy;" a blank) and numeric references
// "&#...;" and "&#x...;". Names are case-sensitive; unknown names stay as
// they are, and what one entity decodes to is never decoded again.
std::string DecodeHtmlEntities(std::string_view text);

// "&", "<", ">" and the double quote as their entities.
std::string HtmlEscape(std::string_view text);

} // namespace zora

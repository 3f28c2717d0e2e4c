#pragma once
// Small routines that go with the templates: the CC and BCC texts of an
// expanded template put into an outgoing message, a quote prefix put in
// front of every line of an HTML text, and the word-start case changes.
// Texts are UTF-8.

#include <string>
#include <string_view>

namespace zora {

class TIdMessage;

// Each text split at ";" into addresses (blanks dropped, also inside an
// address; an empty piece between two ";" is an entry too; no name or
// angle-bracket parsing), appended to the message's CC and BCC lists.
void AddCcBccLists(TIdMessage& message, std::string_view ccText, std::string_view bccText);

// The HTML with the prefix put right after every tag that starts a line:
// "<p...", "<h1" to "<h6", "<br", "<hr", "<td" and "<div" (any case). The
// prefix is HTML-escaped unless raw; inserted text is never looked at again.
std::string InsertIntoHtmlBody(std::string_view html, std::string_view prefix, bool raw);

// The first character and every character right after a blank in upper
// (lower) case; all others stay as they are.
void UpperCaseWordStarts(std::string& text);
void LowerCaseWordStarts(std::string& text);

} // namespace zora

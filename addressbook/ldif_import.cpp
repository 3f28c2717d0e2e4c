/*
 * Reads an LDIF export in stages: folded lines are joined, each is split into a lower-case key and
 * a UTF-8 value, and the resulting list is walked to fill one record at a time. Entries are told
 * apart by the return of the first key, not by blank lines.
 */
#include "addressbook/ldif_import.h"

#include "core/ascii.h"
#include "core/string_list.h"
#include "core/unicode.h"
#include "maillib/coders/base64.h"

#include <optional>
#include <string>

namespace zora {

namespace {

struct KeyField {
    const char* Key;
    std::optional<ContactField> Field; // none: the name, appended
};

// Keys are in lower case because Split lowers those of the file. Name parts are joined in the
// order of the file's lines, not of this table.
constexpr KeyField kKeys[] = {
    {"givenname", std::nullopt},
    {"sn", std::nullopt},
    {"title", ContactField::Title},
    {"mail", ContactField::Mail},
    {"o", ContactField::Company},
    {"streetaddress", ContactField::Address},
    {"postalcode", ContactField::Zipcode},
    {"locality", ContactField::City},
    {"countryname", ContactField::Country},
    {"telephonenumber", ContactField::Phone},
    {"cellphone", ContactField::Mobile},
};

struct Line {
    std::string Key;
    std::string Value; // UTF-8
};

std::vector<std::string> UnfoldedLines(std::string_view text) {
    std::vector<std::string> lines;
    for (std::string& line : SplitLines(text)) {
        // Just the one folding blank is dropped: "title: Sales" followed by a line of two blanks
        // and "Manager" gives "title: Sales Manager". Joining comes before the comment test, so a
        // folded comment goes as a whole.
        if (line.starts_with(' ') && !lines.empty())
            lines.back().append(line, 1);
        else
            lines.push_back(std::move(line));
    }
    return lines;
}

// Splits at the first colon, so a value may hold more of them. "givenname:: QW5u" gives the key
// "givenname" and the value "Ann"; a line without a colon, a blank one included, gives an empty
// key and value.
Line Split(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) return {};
    Line out{AsciiLowerCase(line.substr(0, colon)), {}};
    std::string_view rest = std::string_view(line).substr(colon + 1);
    const bool base64 = rest.starts_with(':');
    if (base64) rest.remove_prefix(1);
    while (rest.starts_with(' '))
        rest.remove_prefix(1);
    if (base64) {
        out.Value = TIdDecoderMIME().DecodeString(rest);
        if (!IsValidUtf8(out.Value)) out.Value = AnsiToUtf8(out.Value);
    } else {
        out.Value = IsValidUtf8(rest) ? std::string(rest) : AnsiToUtf8(rest);
    }
    return out;
}

} // namespace

std::vector<ContactRecord> ParseLdifContacts(std::string_view text) {
    std::vector<Line> lines;
    for (const std::string& raw : UnfoldedLines(text)) {
        if (raw.starts_with('#')) continue;
        Line line = Split(raw);
        // Applies just until the first line is kept, so that entryKey is a real key. Later blank
        // lines stay in the list and are passed over for their empty value.
        if (lines.empty() && (line.Key.empty() || line.Key == "version")) continue;
        lines.push_back(std::move(line));
    }
    std::vector<ContactRecord> contacts;
    if (lines.empty()) return contacts;
    const std::string entryKey = lines.front().Key;
    ContactRecord record;
    std::string name;
    const auto endEntry = [&] {
        if (!name.empty()) {
            SetContactField(record, ContactField::Name, name);
            contacts.push_back(record);
        }
        // Reset even when the entry had no name, or its fields would show up in the next contact.
        record = ContactRecord();
        name.clear();
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Done before the line's own value is used, so the starting key may itself be a field,
        // such as "givenname", and counts for the new entry. If a field comes twice in an entry,
        // the later value replaces the earlier.
        if (i > 0 && lines[i].Key == entryKey) endEntry();
        if (lines[i].Value.empty()) continue;
        for (const KeyField& key : kKeys) {
            if (lines[i].Key != key.Key) continue;
            if (key.Field)
                SetContactField(record, *key.Field, lines[i].Value);
            else
                name += lines[i].Value;
        }
    }
    // No further key follows the last entry, so it is closed here.
    endEntry();
    return contacts;
}

} // namespace zora

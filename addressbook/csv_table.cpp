/*
 * Splits the text into rows of fields in one pass over its bytes, then takes the first row as
 * field names and the rest as records. The encoding is judged once for the whole text, so a single
 * invalid UTF-8 sequence makes every field read as Windows-1252.
 */
#include "addressbook/csv_table.h"

#include "core/unicode.h"

namespace zora {

namespace {

std::vector<std::vector<std::string>> SplitRows(std::string_view text, char separator) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // rowHasText tells a blank line from a row of empty fields: a line holding just a separator
    // gives two empty fields, a line of "" gives one, a blank line none.
    bool quoted = false, rowHasText = false;
    const auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
    };
    const auto endRow = [&] {
        endField();
        if (rowHasText) rows.push_back(std::move(row));
        row.clear();
        rowHasText = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Quotes may open or close in mid-field and the parts join: ab"c,d"e is the one field
        // abc,de. Inside quotes "" stands for one quote.
        if (quoted) {
            if (c != '"') {
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == '"') {
            quoted = true;
            rowHasText = true;
        } else if (c == separator) {
            endField();
            rowHasText = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            endRow();
        } else {
            field += c;
            rowHasText = true;
        }
    }
    // Ends a last line that has no line break; after a final break it adds nothing.
    endRow();
    return rows;
}

} // namespace

CsvTable ParseCsv(std::string_view text, char separator) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const bool utf8 = IsValidUtf8(text);
    std::vector<std::vector<std::string>> rows = SplitRows(text, separator);
    if (!utf8)
        for (auto& row : rows)
            for (std::string& field : row)
                field = AnsiToUtf8(field);
    CsvTable table;
    if (rows.empty()) return table;
    table.FieldNames = std::move(rows.front());
    table.Records.assign(std::make_move_iterator(rows.begin() + 1), std::make_move_iterator(rows.end()));
    return table;
}

} // namespace zora

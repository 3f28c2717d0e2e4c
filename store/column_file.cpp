/*
 * Stores column order and widths as ini text and applies them to an existing list. Saving builds
 * all sections in one string and writes it at once. Loading parses the whole file into a map
 * first, then walks the positions and moves columns within the caller's vector, so none is added
 * or lost.
 */
#include "store/column_file.h"

#include "core/ascii.h"
#include "core/file_helpers.h"
#include "core/string_list.h"
#include "store/index_lines.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <map>

namespace zora {

namespace {

std::string SectionName(std::size_t position) {
    return "ListView.Column.Index=" + std::to_string(position);
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The ini file's values by lower-cased section and key; the first of equal
// keys counts, as in the system's ini reader.
using IniValues = std::map<std::pair<std::string, std::string>, std::string>;

IniValues ReadIni(const std::string& fileName) {
    IniValues values;
    std::string section;
    for (const std::string& raw : SplitLines(ReadFileToString(fileName))) {
        const std::string_view line = Trimmed(raw);
        if (line.empty() || line.front() == ';') continue;
        // Tested before the search for '=', since the section names written here hold one
        // themselves.
        if (line.front() == '[') {
            // Without a closing bracket the rest of the line is taken as the name.
            const std::size_t close = line.rfind(']');
            section = AsciiLowerCase(
                Trimmed(line.substr(1, (close == std::string_view::npos ? line.size() : close) - 1)));
            continue;
        }
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        values.try_emplace({section, AsciiLowerCase(Trimmed(line.substr(0, eq)))},
                           std::string(Trimmed(line.substr(eq + 1))));
    }
    return values;
}

// The map holds lower-cased names, so the lookup lowers both parts too. A missing, malformed or
// out-of-range value gives the fallback: 3000000000 fits the 64-bit value but not an int.
int ReadInteger(const IniValues& values, const std::string& section, const char* key, int fallback) {
    const auto it = values.find({AsciiLowerCase(section), AsciiLowerCase(key)});
    std::int64_t value = 0;
    if (it == values.end() || !TryParseIndexNumber(it->second, value) ||
        value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(value);
}

} // namespace

void SaveListColumns(const std::vector<ListColumn>& columns, const std::string& fileName) {
    std::string text;
    for (std::size_t i = 0; i < columns.size(); ++i)
        text += "[" + SectionName(i) + "]\r\nID=" + std::to_string(columns[i].Id) +
                "\r\nWidth=" + std::to_string(columns[i].Width) + "\r\n\r\n";
    WriteStringToFile(text, fileName);
}

void LoadListColumns(std::vector<ListColumn>& columns, const std::string& fileName) {
    if (!std::filesystem::exists(fileName)) return;
    const IniValues values = ReadIni(fileName);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const int id = ReadInteger(values, SectionName(i), "ID", static_cast<int>(i));
        const auto it =
            std::find_if(columns.begin(), columns.end(), [id](const ListColumn& c) { return c.Id == id; });
        if (it == columns.end()) continue;
        // Copied first because erase invalidates the iterator. The list is then one shorter, so
        // position i is at most its end and the insert stays valid. With identities 0, 1, 2 and ID
        // 2 in section 0, the order becomes 2, 0, 1.
        ListColumn column = *it;
        columns.erase(it);
        column.Width = ReadInteger(values, SectionName(i), "Width", column.Width);
        columns.insert(columns.begin() + static_cast<long>(i), column);
    }
}

} // namespace zora

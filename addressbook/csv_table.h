#pragma once
// A CSV file as exporters write it: the first line names the fields, the
// others are records. A field in double quotes may hold the separator, line
// breaks and doubled quotes; a UTF-8 byte-order mark is dropped. Text that is
// not valid UTF-8 is read as Windows-1252, as older exporters write it.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

struct CsvTable {
    std::vector<std::string> FieldNames;           // UTF-8
    std::vector<std::vector<std::string>> Records; // UTF-8, each as long as it was
};

// Empty lines between records are skipped. A quote left open runs to the end
// of the text.
CsvTable ParseCsv(std::string_view text, char separator);

} // namespace zora

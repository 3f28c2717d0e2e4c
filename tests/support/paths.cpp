/*
 * Gives tests the folders they work with and lists the mail corpus by matching file names in two
 * folders below CorporaDir().
 */
#include "tests/support/paths.h"

#include <algorithm>
#include <filesystem>
#include <regex>

namespace zora::test {

std::string SourceDir() {
    return ZORA_SOURCE_DIR;
}
std::string CorporaDir() {
    return ZORA_CORPORA_DIR;
}
std::vector<std::string> CorpusMessageFiles() {
    std::vector<std::string> files;
    for (const auto& [folder, pattern] : {std::pair<std::string, std::string>{"mime4j", R"(.*\.msg)"},
                                          std::pair<std::string, std::string>{"cpython", R"(msg_.*\.txt)"}}) {
        const std::regex match(pattern);
        for (const auto& entry : std::filesystem::directory_iterator(CorporaDir() + "/mime/" + folder)) {
            if (std::regex_match(entry.path().filename().string(), match))
                files.push_back(entry.path().string());
        }
    }
    // Directory iteration has no fixed order, so sorting keeps runs alike. Full paths are
    // compared, which puts the cpython files before the mime4j ones.
    std::sort(files.begin(), files.end());
    return files;
}
std::string ProgramDir() {
    return ZORA_PROGRAM_DIR;
}

} // namespace zora::test

#include "tests/support/paths.h"

namespace zora::test {

std::string SourceDir() {
    return ZORA_SOURCE_DIR;
}
std::string CorporaDir() {
    return ZORA_CORPORA_DIR;
}
std::string ProgramDir() {
    return ZORA_PROGRAM_DIR;
}

} // namespace zora::test

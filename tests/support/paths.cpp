#include "tests/support/paths.h"

namespace zora::test {

std::string SourceDir() { return ZORA_SOURCE_DIR; }
std::string CorporaDir() { return ZORA_CORPORA_DIR; }

} // namespace zora::test

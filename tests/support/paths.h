#pragma once

#include <string>

namespace zora::test {

// The project's source folder.
std::string SourceDir();
// The real-world messages copied into tests/data/corpora (see its README.md).
std::string CorporaDir();
// The program folder the build fills: the resources and the drawn pictures.
std::string ProgramDir();

} // namespace zora::test

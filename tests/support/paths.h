#pragma once

#include <string>

namespace zora::test {

// The project's source folder.
std::string SourceDir();
// The shared real-world corpora (messages, feeds); see shared/corpora/README.md.
std::string CorporaDir();
// The program folder the build fills: the resources and the drawn pictures.
std::string ProgramDir();

} // namespace zora::test

#pragma once

#include <string>
#include <vector>

namespace zora::test {

// The project's source folder.
std::string SourceDir();
// The real-world messages copied into tests/data/corpora (see its README.md).
std::string CorporaDir();
// The messages of the mail corpus (mime4j's *.msg, CPython's msg_*.txt), sorted.
std::vector<std::string> CorpusMessageFiles();
// The program folder the build fills: the resources and the drawn pictures.
std::string ProgramDir();

} // namespace zora::test

#pragma once
// The feed files of tests/data the feed tests serve.

#include "core/file_helpers.h"
#include "tests/support/paths.h"

#include <string>

namespace zora::test {

// The bytes of tests/data/<name>.
inline std::string Fixture(const std::string& name) {
    return ReadFileToString(SourceDir() + "/tests/data/" + name);
}

} // namespace zora::test

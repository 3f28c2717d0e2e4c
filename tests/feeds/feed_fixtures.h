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

// A feed of `count` items, each with a description of `size` bytes.
inline std::string BigFeed(int count, std::size_t size) {
    std::string feed = "<rss><channel><title>Big</title>";
    for (int i = 0; i < count; ++i)
        feed += "<item><title>Item " + std::to_string(i) + "</title><description>" + std::string(size, 'x') +
                "</description></item>";
    return feed + "</channel></rss>";
}

} // namespace zora::test

#pragma once
// The part tree of a written message as our reader reads it and as Python's
// email package reads it (tests/transfer/oracle/mime_tree.py), in one text
// form, so that a test can hold both against the tree it expects.

#include <string>
#include <vector>

namespace zora::test {

// Our reader's tree of the message text, in the oracle's form (without its
// "== FILE" line).
std::string ReaderTree(const std::string& raw);

// The oracle's trees of the files, in their order, each without its
// "== FILE" line.
std::vector<std::string> PythonTrees(const std::vector<std::string>& files);

} // namespace zora::test

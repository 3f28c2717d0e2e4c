#pragma once
// A text whose every line ends in CR LF, as the message index keeps its
// loaded file: its line breaks are looked for 64 bytes at a time.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zora {

// The places of lines 0, every, 2 x every, ... of the text and its number of
// lines. False when a CR or LF stands alone in it or its last line has no
// line break: it is not such a text.
bool MarkCrLfLines(std::string_view text, std::vector<std::uint64_t>& marks, std::size_t& lines,
                   std::size_t every);

// The `count` lines of such a text from `at`, the start of one, without
// their CR LF; the text must hold them. Returns where the line after them starts.
const char* ReadCrLfLines(const char* at, const char* end, std::string_view* lines, std::size_t count);
// The same without the lines.
const char* SkipCrLfLines(const char* at, const char* end, std::size_t count);

} // namespace zora

/*
 * Checks how the bytes of a text file become UTF-8 lines and how lines are written as UTF-16LE. A
 * byte order mark alone decides the encoding; without one the bytes are read as Windows-1252. Most
 * inputs are built in memory with Utf16, and the last test goes through a real file.
 */
#include "core/text_file.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// Writes the code units as bytes in the chosen order and adds no mark, so callers put one in
// front. A surrogate pair is simply two units.
std::string Utf16(const std::u16string& s, bool bigEndian) {
    std::string out;
    for (const char16_t c : s) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

TEST(DecodeTextFileBytes, ByteOrderMarksAndAnsi) {
    const std::vector<std::string> expected = {"Caf\xC3\xA9 \xE2\x82\xAC", "\xE6\x97\xA5\xE6\x9C\xAC", "end"};
    const std::u16string text = u"Caf\u00E9 \u20AC\r\n\u65E5\u672C\nend\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        TextEncoding encoding;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"utf16le", "\xFF\xFE" + Utf16(text, false), TextEncoding::Utf16Le, expected},
        {"utf16be", "\xFE\xFF" + Utf16(text, true), TextEncoding::Utf16Be, expected},
        {"utf8bom", "\xEF\xBB\xBF" "Caf\xC3\xA9 \xE2\x82\xAC\r\n\xE6\x97\xA5\xE6\x9C\xAC\nend\r\n",
         TextEncoding::Utf8, expected},
        // Without a mark the bytes are Windows-1252, even when they would be valid UTF-8.
        {"ansi", "Caf\xE9 \x80\r\n\xC3\xA9", TextEncoding::Ansi, {"Caf\xC3\xA9 \xE2\x82\xAC", "\xC3\x83\xC2\xA9"}},
        {"empty", "", TextEncoding::Ansi, {}},
        {"bom only", "\xFF\xFE", TextEncoding::Utf16Le, {}},
    };
    for (const auto& c : cases) {
        const DecodedText d = DecodeTextFileBytes(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding) << c.name;
        EXPECT_EQ(d.lines, c.lines) << c.name;
    }
}

TEST(DecodeTextFileBytes, LineSeparatorAndNul) {
    // The explicit length 9 in the last row keeps the NUL and what follows it in the string; a
    // plain literal would end at the NUL.
    const std::pair<std::u16string, std::vector<std::string>> cases[] = {
        {u"a\u2028b\rc", {"a", "b", "c"}},
        // A separator right after CR, LF or CR LF belongs to that line end.
        {u"a\r\n\u2028b\n\u2028c\r\u2028d", {"a", "b", "c", "d"}},
        {u"a\u2028\u2028b", {"a", "", "b"}},
        {std::u16string(u"a\r\nb\0c\r\nd", 9), {"a", "b"}}, // a NUL ends the text
    };
    for (const auto& [text, lines] : cases)
        EXPECT_EQ(DecodeTextFileBytes("\xFF\xFE" + Utf16(text, false)).lines, lines);
}

TEST(DecodeTextFileBytes, OddTrailingByteAndLoneSurrogateDoNotFail) {
    // After the mark come the letter a, the lone high surrogate D800 and half a unit. The
    // surrogate becomes U+FFFD and the odd byte is dropped. The literal is split because a and b
    // would otherwise be read as hex digits of the escapes before them.
    const DecodedText d = DecodeTextFileBytes(std::string("\xFF\xFE" "a\0\x00\xD8" "b", 7));
    ASSERT_EQ(d.lines.size(), 1u);
    EXPECT_EQ(d.lines[0], "a\xEF\xBF\xBD");
}

TEST(SaveUtf16LeTextFile, RoundTripsThroughLoader) {
    test::TempDir dir;
    // The emoji lies above U+FFFF, so saving needs a surrogate pair and loading must join it
    // again.
    const std::vector<std::string> lines = {"J\xC3\xBCrgen", "", "\xF0\x9F\x98\x80 smile"};
    SaveUtf16LeTextFile(dir.file("u.dat"), lines);
    const std::string bytes = dir.read("u.dat");
    EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFEJ\0", 4));
    const DecodedText d = LoadTextFile(dir.file("u.dat"));
    EXPECT_EQ(d.encoding, TextEncoding::Utf16Le);
    EXPECT_EQ(d.lines, lines);
}

} // namespace
} // namespace zora

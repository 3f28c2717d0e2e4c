/*
 * Tests how a file name from outside is reduced to a plain name and how a free path is found for
 * it by putting a number before the extension.
 */
#include "core/file_names.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(SafeFileName, KeepsNamesInsideTheirFolder) {
    // Both kinds of slash separate folders, and what follows the last one is kept. Zero bytes are
    // dropped; the explicit length of 9 is needed as the literal would otherwise end at the zero.
    // Names of dots alone are refused, but ..hidden is an ordinary name.
    const struct {
        std::string name;
        std::string expected; // empty: refused
    } cases[] = {
        {"report.pdf", "report.pdf"},
        {"../../evil.sh", "evil.sh"},
        {"..\\..\\evil.sh", "evil.sh"},
        {"/etc/passwd", "passwd"},
        {"C:\\Users\\ann\\invoice.pdf", "invoice.pdf"},
        {"a/b\\c.txt", "c.txt"},
        {std::string("ev\0il.txt", 9), "evil.txt"},
        {"..", ""},
        {".", ""},
        {"...", ""},
        {"dir/", ""},
        {"../", ""},
        {std::string("\0", 1), ""},
        {"", ""},
        {"..hidden", "..hidden"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeFileName(c.name), c.expected) << c.name;
}

TEST(NumberedFileName, InsertsTheNumberBeforeTheExtension) {
    EXPECT_EQ(NumberedFileName("a.pdf", 0), "a0.pdf");
    EXPECT_EQ(NumberedFileName("a.tar.gz", 12), "a.tar12.gz");
    EXPECT_EQ(NumberedFileName("readme", 3), "readme3");
    // The dot belongs to the folder, not to the file name.
    EXPECT_EQ(FileExtension("dir.d/readme"), "");
    EXPECT_EQ(FileExtension("x.PDF"), ".PDF");
}

TEST(FreeFilePath, SkipsNamesThatExist) {
    test::TempDir dir;
    EXPECT_EQ(FreeFilePath(dir.path(), "a.pdf"), dir.file("a.pdf"));
    dir.write("a.pdf", "1");
    dir.write("a0.pdf", "2");
    // a.pdf and a0.pdf are taken, so number 1 is the first free one.
    EXPECT_EQ(FreeFilePath(dir.path() + "/", "a.pdf"), dir.file("a1.pdf"));
}

} // namespace
} // namespace zora

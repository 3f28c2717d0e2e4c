/*
 * Builds small folder trees and compares the listings with exact sequences, so order counts as
 * much as content. Covered are the recursive listing of paths, the titles of the files in one
 * folder, and the cursor that steps through entries one by one. A folder that does not exist gives
 * an empty result in all three, not an error.
 */
#include "core/file_listing.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

// A plain vector lets EXPECT_EQ compare the whole list and print it on failure.
std::vector<std::string> Lines(const StringList& list) {
    return list.Lines();
}

TEST(ListFilesRecursive, FolderFilesFirstThenLevelByLevelInNameOrder) {
    test::TempDir dir;
    // Written out of order: the listing must not depend on the order of creation.
    dir.write("z/c", "");
    dir.write("m/n/deep", "");
    dir.write("b.txt", "");
    dir.write("m/x", "");
    dir.write("a.dat", "");
    std::filesystem::create_directories(dir.file("empty/sub"));
    const std::string r = dir.path();
    // Depth comes before name: m/n/deep is two folders down and follows z/c, though m sorts before
    // z. The empty folders add no line.
    const std::vector<std::string> expected = {r + "/a.dat", r + "/b.txt", r + "/m/x", r + "/z/c",
                                               r + "/m/n/deep"};
    EXPECT_EQ(Lines(ListFilesRecursive(r)), expected);
    EXPECT_EQ(Lines(ListFilesRecursive(r + "/")), expected) << "one trailing slash is dropped";
}

TEST(ListFilesRecursive, MissingFolderGivesEmptyList) {
    test::TempDir dir;
    EXPECT_TRUE(ListFilesRecursive(dir.file("missing")).Empty());
    dir.write("file", "");
    EXPECT_TRUE(ListFilesRecursive(dir.file("file")).Empty());
}

TEST(ListFilesRecursive, LinksToFoldersAreNotEntered) {
    test::TempDir dir;
    dir.write("sub/f", "");
    dir.write("target", "");
    // This link leads back to the top folder, so entering it would never end.
    std::filesystem::create_directory_symlink(dir.path(), dir.file("sub/loop"));
    std::filesystem::create_symlink(dir.file("target"), dir.file("sub/link"));
    std::filesystem::create_symlink(dir.file("gone"), dir.file("sub/dangling"));
    ::mkfifo(dir.file("sub/fifo").c_str(), 0600);
    const std::string r = dir.path();
    // The link to a file is listed under its own name, while the dangling link and the pipe are
    // left out.
    EXPECT_EQ(Lines(ListFilesRecursive(r)),
              (std::vector<std::string>{r + "/target", r + "/sub/f", r + "/sub/link"}));
}

TEST(ListFileTitles, NamesWithoutLastExtensionOfFilesOnly) {
    test::TempDir dir;
    // The name .txt is all extension and leaves an empty title, which sorts first. Of a.b.c just
    // the last part goes.
    for (const char* name : {"English.txt", "Deutsch.txt", ".txt", "noext", "a.b.c"})
        dir.write(name, "");
    dir.write("Sub.dir/Inner.txt", "");
    const std::vector<std::string> expected = {"", "Deutsch", "English", "a.b", "noext"};
    EXPECT_EQ(Lines(ListFileTitles(dir.path())), expected);
    EXPECT_EQ(Lines(ListFileTitles(dir.path() + "/")), expected);
    EXPECT_TRUE(ListFileTitles(dir.file("missing")).Empty());
}

TEST(FindFirstEntry, ReportsEntriesInNameOrderWithTheirKind) {
    test::TempDir dir;
    dir.write("b", "12345");
    std::filesystem::create_directory(dir.file("a"));
    TDatei cursor = FindFirstEntry(dir.path());
    // Finished has to be tested before SearchRec is read, and here it stops the test, as the
    // record means nothing without an entry. FindNextEntry moves the same cursor on.
    ASSERT_FALSE(cursor.Finished);
    EXPECT_EQ(cursor.Path, dir.path());
    EXPECT_EQ(cursor.SearchRec.Name, "a");
    EXPECT_TRUE(cursor.SearchRec.IsFolder);
    FindNextEntry(cursor);
    ASSERT_FALSE(cursor.Finished);
    EXPECT_EQ(cursor.SearchRec.Name, "b");
    EXPECT_TRUE(cursor.SearchRec.IsFile);
    EXPECT_EQ(cursor.SearchRec.Size, 5);
    FindNextEntry(cursor);
    EXPECT_TRUE(cursor.Finished);
    EXPECT_TRUE(FindFirstEntry(dir.file("missing")).Finished);
}

} // namespace
} // namespace zora

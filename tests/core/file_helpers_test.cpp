#include "core/file_helpers.h"

#include "core/errors.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace zora {
namespace {

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SafeSave, ReplacesWholeFileAndLeavesNoTemporary) {
    test::TempDir dir;
    dir.write("f.dat", std::string(1000, 'x'));
    SafeSave(dir.file("f.dat"), "short");
    EXPECT_EQ(dir.read("f.dat"), "short");
    SafeSave(dir.file("f.dat"), "");
    EXPECT_EQ(dir.read("f.dat"), "");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"f.dat"});
}

TEST(SafeSave, KeepsPermissionsOfReplacedFile) {
    test::TempDir dir;
    dir.write("p.dat", "old");
    ::chmod(dir.file("p.dat").c_str(), 0600);
    SafeSave(dir.file("p.dat"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("p.dat").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SafeSave, FailureLeavesOldFileIntact) {
    test::TempDir dir;
    // A folder that does not exist: nothing can be created, nothing is lost.
    EXPECT_THROW(SafeSave(dir.file("missing/f.dat"), "x"), FileError);
    // The target name is a folder: the rename fails after the temporary was written.
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("sub/keep", "k");
    EXPECT_THROW(SafeSave(dir.file("sub"), "x"), FileError);
    EXPECT_EQ(dir.read("sub/keep"), "k");
    EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"sub"});
}

TEST(ReadFileToString, ReadsAllBytesAndReportsMissingFile) {
    test::TempDir dir;
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    all += std::string(200000, 'z');
    dir.write("b.bin", all);
    EXPECT_EQ(ReadFileToString(dir.file("b.bin")), all);
    try {
        ReadFileToString(dir.file("nope"));
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
    }
}

} // namespace
} // namespace zora

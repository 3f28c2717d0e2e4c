/*
 * Exercises reading, writing, measuring and copying whole files in temporary folders. Beside the
 * content, the tests list the folder after saving and copying, which shows whether a helper file
 * was left behind. Failing calls are checked for two things: that the error is reported, by
 * FileError or by a false result, and that the file already in place keeps its content.
 */
#include "core/errors.h"
#include "core/file_helpers.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <iterator>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(SafeSave, ReplacesWholeFileAndLeavesNoTemporary) {
    test::TempDir dir;
    dir.write("f.dat", std::string(1000, 'x'));
    SafeSave(dir.file("f.dat"), "short");
    EXPECT_EQ(dir.read("f.dat"), "short");
    SafeSave(dir.file("f.dat"), "");
    EXPECT_EQ(dir.read("f.dat"), "");
    EXPECT_EQ(test::FolderEntries(dir.path()), std::vector<std::string>{"f.dat"});
}

TEST(SafeSave, KeepsPermissionsOfReplacedFile) {
    test::TempDir dir;
    // Mode 0600 differs from what a new file gets under a usual umask, so a replacement that did
    // not take over the old mode would show.
    dir.write("p.dat", "old");
    ::chmod(dir.file("p.dat").c_str(), 0600);
    SafeSave(dir.file("p.dat"), "new");
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("p.dat").c_str(), &st), 0);
    // The mask strips the file type bits, which st_mode holds as well.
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
    // The temporary written before the failed rename must be gone too.
    EXPECT_EQ(test::FolderEntries(dir.path()), std::vector<std::string>{"sub"});
}

TEST(ReadFileToString, ReadsAllBytesAndReportsMissingFile) {
    test::TempDir dir;
    std::string all;
    // Every byte value occurs, including zero and the line end characters, so neither a stop at a
    // zero byte nor a text mode conversion could go unnoticed. The 200000 bytes after them make
    // the file long.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    all += std::string(200000, 'z');
    dir.write("b.bin", all);
    EXPECT_EQ(ReadFileToString(dir.file("b.bin")), all);
    try {
        ReadFileToString(dir.file("nope"));
        // Reached only when the call returns normally, which would be wrong for a missing file.
        FAIL() << "no error";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("nope"), std::string::npos);
    }
}

TEST(WriteStringToFile, EmptyTextAndShorterContentLeaveNoTail) {
    test::TempDir dir;
    WriteStringToFile("a much longer first content", dir.file("Address.dat"));
    // Without truncation the file would hold "short" followed by the tail of the first content.
    WriteStringToFile("short", dir.file("Address.dat"));
    EXPECT_EQ(ReadFileToString(dir.file("Address.dat")), "short");
    WriteStringToFile("", dir.file("Address.dat"));
    EXPECT_EQ(ReadFileToString(dir.file("Address.dat")), "");
}

TEST(StringToStream, HoldsEveryByteFromPositionZero) {
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    std::stringstream stream = StringToStream(all);
    EXPECT_EQ(stream.tellg(), 0);
    // The buffer iterator takes each byte as it is, while >> would skip white space.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), all);
}

TEST(FileSizeOf, SizesAndErrors) {
    test::TempDir dir;
    dir.write("empty", "");
    // 70000 is more than 16 bits can hold.
    dir.write("some", std::string(70000, 'x'));
    EXPECT_EQ(FileSizeOf(dir.file("empty")), 0);
    EXPECT_EQ(FileSizeOf(dir.file("some")), 70000);
    EXPECT_THROW(FileSizeOf(dir.file("missing")), FileError);
    EXPECT_THROW(FileSizeOf(dir.path()), FileError);
}

// Makes content in which misplaced blocks show. Each run of 256 bytes holds all values, since 131
// is odd, and i / 256 shifts every run by one: byte 0 is 0, byte 1 is 131, and byte 256 is (33536
// + 1) & 0xFF = 1.
std::string Bytes(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    return s;
}

TEST(CopyFileBlockwise, CopiesEverySizeAcrossBlockEdges) {
    test::TempDir dir;
    // The sizes lie below, on and above 255, 256 and 65536, where a copy loop may lose or repeat a
    // last, partly filled block. Size 0 must still create the target.
    for (const std::size_t size : {0u, 1u, 254u, 255u, 256u, 510u, 65535u, 65536u, 65537u, 300000u}) {
        const std::string content = Bytes(size);
        dir.write("source", content);
        ASSERT_TRUE(CopyFileBlockwise(dir.file("source"), dir.file("target"))) << size;
        EXPECT_EQ(dir.read("target"), content) << size;
    }
    EXPECT_EQ(test::FolderEntries(dir.path()), (std::vector<std::string>{"source", "target"}));
}

TEST(CopyFileBlockwise, ReplacesExistingTargetWhole) {
    test::TempDir dir;
    dir.write("source", "new");
    dir.write("target", std::string(1000, 'o'));
    ASSERT_TRUE(CopyFileBlockwise(dir.file("source"), dir.file("target")));
    EXPECT_EQ(dir.read("target"), "new");
}

TEST(CopyFileBlockwise, FailureIsReportedAndTargetKept) {
    test::TempDir dir;
    dir.write("target", "previous backup");
    std::filesystem::create_directory(dir.file("folder"));
    struct Case {
        const char* name;
        std::string source, target;
    };
    const Case cases[] = {
        {"missing source", dir.file("missing"), dir.file("target")},
        {"source is a folder", dir.file("folder"), dir.file("target")},
        {"target folder missing", dir.file("target"), dir.file("nowhere/target")},
        {"target is a folder", dir.file("target"), dir.file("folder")},
    };
    // All cases share one folder, so content and entries are checked after each of them; damage is
    // then reported under the case that caused it.
    for (const auto& c : cases) {
        EXPECT_FALSE(CopyFileBlockwise(c.source, c.target)) << c.name;
        EXPECT_EQ(dir.read("target"), "previous backup") << c.name;
        EXPECT_EQ(test::FolderEntries(dir.path()), (std::vector<std::string>{"folder", "target"})) << c.name;
    }
    EXPECT_FALSE(CopyFileBlockwise(dir.file("missing"), dir.file("new")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("new")))
        << "no empty target for a source that cannot be read";
}

TEST(CopyFileBlockwise, OntoItselfKeepsTheFile) {
    test::TempDir dir;
    dir.write("Mail.dat", "the only copy");
    // Emptying the target before reading the source would destroy the file here, as both are the
    // same.
    ASSERT_TRUE(CopyFileBlockwise(dir.file("Mail.dat"), dir.file("Mail.dat")));
    EXPECT_EQ(dir.read("Mail.dat"), "the only copy");
}

} // namespace
} // namespace zora

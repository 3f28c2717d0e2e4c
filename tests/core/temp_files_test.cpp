/*
 * Checks that clearing a profile's temporary data deletes the files under temp and certain scratch
 * files beside it, but nothing else. The fixture gives a test its own folder; the test lays out a
 * profile named alice there, runs DeleteTempFiles and looks at what is left. Symbolic links matter
 * most, since a deletion that followed one would destroy files outside the profile.
 */
#include "core/temp_files.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

class DeleteTempFilesTest : public ::testing::Test {
protected:
    // Ends in a slash, the form in which these tests hand the profile folder to DeleteTempFiles.
    std::string Profile() const { return dir_.path() + "/alice/"; }
    // Looks at the entry itself and not at a link's target, so a link that is still there counts
    // as existing even if its target is gone.
    bool Exists(const std::string& name) const { return fs::exists(fs::symlink_status(dir_.file(name))); }
    test::TempDir dir_;
};

TEST_F(DeleteTempFilesTest, EmptiesTempKeepingItsFoldersAndRemovesTheScratchFiles) {
    // OutTemp.dat and Outtemp.dat differ only in case; where file names are case-sensitive they
    // are two files, and both have to go.
    for (const char* name : {"alice/temp/a.html", "alice/temp/sub/b.dat", "alice/temp/sub/deeper/c",
                             "alice/Mail.html", "alice/OutTemp.dat", "alice/Outtemp.dat", "alice/hmtemp.dat",
                             "alice/MailHead.dat", "alice/Setup.ini", "alice/Attachments/keep.pdf"})
        dir_.write(name, "x");
    DeleteTempFiles(Profile());
    for (const char* gone : {"alice/temp/a.html", "alice/temp/sub/b.dat", "alice/temp/sub/deeper/c",
                             "alice/Mail.html", "alice/OutTemp.dat", "alice/Outtemp.dat", "alice/hmtemp.dat"})
        EXPECT_FALSE(Exists(gone)) << gone;
    // The folder sub/deeper stays although its only file is deleted.
    for (const char* kept :
         {"alice/temp/sub/deeper", "alice/MailHead.dat", "alice/Setup.ini", "alice/Attachments/keep.pdf"})
        EXPECT_TRUE(Exists(kept)) << kept;
}

TEST_F(DeleteTempFilesTest, NeverFollowsALinkOutOfTemp) {
    dir_.write("outside/precious.txt", "keep");
    dir_.write("outside/sub/also.txt", "keep");
    dir_.write("alice/temp/own.txt", "x");
    fs::create_directory_symlink(dir_.file("outside"), dir_.file("alice/temp/folder-link"));
    fs::create_symlink(dir_.file("outside/precious.txt"), dir_.file("alice/temp/file-link"));
    fs::create_symlink(dir_.file("outside/precious.txt"), dir_.file("alice/Mail.rtf"));
    DeleteTempFiles(Profile());
    EXPECT_FALSE(Exists("alice/temp/own.txt"));
    EXPECT_FALSE(Exists("alice/temp/file-link")); // the link goes, not what it names
    EXPECT_FALSE(Exists("alice/Mail.rtf"));
    EXPECT_EQ(dir_.read("outside/precious.txt"), "keep");
    EXPECT_EQ(dir_.read("outside/sub/also.txt"), "keep");
}

TEST_F(DeleteTempFilesTest, ATempThatIsALinkIsLeftAlone) {
    dir_.write("outside/precious.txt", "keep");
    fs::create_directory(dir_.file("alice"));
    // Here temp itself is the link, so listing its contents would already mean working in the
    // outside folder.
    fs::create_directory_symlink(dir_.file("outside"), dir_.file("alice/temp"));
    DeleteTempFiles(Profile());
    EXPECT_EQ(dir_.read("outside/precious.txt"), "keep");
}

TEST_F(DeleteTempFilesTest, AProfileWithoutTempIsNoError) {
    fs::create_directory(dir_.file("alice"));
    DeleteTempFiles(Profile());
    EXPECT_TRUE(Exists("alice"));
}

} // namespace
} // namespace zora

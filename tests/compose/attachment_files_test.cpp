// The files a compose window sends: the size text of its caption, the check
// before sending, the copies of inserted pictures, the saved page's name;
// the recipient fields that templates add to.

#include "compose/address_fields.h"
#include "compose/attachment_files.h"
#include "core/errors.h"
#include "tests/support/temp_dir.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Checks the file and address helpers behind a compose window against exact results, on real files
// in a directory that each test makes for itself or on plain strings. Sizes are added up as bytes
// before they become kilobytes: 600 + 500 = 1100 gives 1, while rounding each file down first
// would give 0. A lone file of 1000 bytes gives 0, so a kilobyte is 1024 bytes here and the rest
// is dropped. The lock test works across two processes, and the picture test builds up one folder
// step by step, so the order of its calls matters.
TEST(AttachmentSizeText, WholeKilobytesOfTheFilesThatExist) {
    test::TempDir dir;
    dir.write("a", std::string(600, 'a'));
    dir.write("b", std::string(500, 'b'));
    dir.write("c", std::string(1000, 'c'));
    dir.write("empty", "");
    EXPECT_EQ(AttachmentSizeText({dir.file("a"), dir.file("b")}), " (1kb)");
    EXPECT_EQ(AttachmentSizeText({dir.file("c")}), " (0kb)");
    // Paths that do not exist add nothing and do not stop the count of the others.
    EXPECT_EQ(AttachmentSizeText({dir.file("missing"), dir.file("c"), dir.file("gone")}), " (0kb)");
    // A total of zero bytes gives no text at all, unlike the 1000 bytes above, which still show as
    // 0kb.
    EXPECT_EQ(AttachmentSizeText({dir.file("missing")}), "");
    EXPECT_EQ(AttachmentSizeText({dir.file("empty")}), "");
    EXPECT_EQ(AttachmentSizeText({}), "");
}

TEST(FirstInaccessibleFile, MissingFoldersAndLockedFilesStopTheSend) {
    test::TempDir dir;
    dir.write("one", "1");
    dir.write("two", "2");
    std::filesystem::create_directory(dir.file("folder"));
    EXPECT_EQ(FirstInaccessibleFile({dir.file("one"), dir.file("two")}), std::nullopt);
    // Two entries are bad here; the result is the first in list order.
    EXPECT_EQ(FirstInaccessibleFile({dir.file("one"), dir.file("missing"), dir.file("folder")}),
              dir.file("missing"));
    // A folder exists and may be readable, yet it counts as inaccessible because it cannot be sent
    // as a file.
    EXPECT_EQ(FirstInaccessibleFile({dir.file("folder"), dir.file("one")}), dir.file("folder"));

    // Another program holding the file under an exclusive lock.
    const int holder = ::open(dir.file("two").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // An flock lock belongs to this one open of the file, so a separate open in the child meets it
    // as a stranger would.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    const pid_t child = ::fork();
    // The child reports through its exit status. It leaves by _exit so that it neither runs the
    // remaining tests nor flushes output buffers copied from the parent.
    if (child == 0) {
        const bool found = FirstInaccessibleFile({dir.file("one"), dir.file("two")}) == dir.file("two");
        ::_exit(found ? 0 : 1);
    }
    // The parent waits before it closes the descriptor, which keeps the lock held for the whole of
    // the child's check.
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(holder);
    // WIFEXITED comes first because the exit status means something only after a normal exit; a
    // crashed child fails the test.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FirstInaccessibleFile({dir.file("two")}), std::nullopt); // the lock is gone

    if (::geteuid() != 0) { // root reads everything
        ::chmod(dir.file("one").c_str(), 0);
        EXPECT_EQ(FirstInaccessibleFile({dir.file("one")}), dir.file("one"));
    }
}

TEST(CopyPictureIntoFolder, APictureIsNeverSentInPlaceOfAnother) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.file("camera"));
    std::filesystem::create_directories(dir.file("scanner"));
    std::filesystem::create_directories(dir.file("temp"));
    dir.write("camera/photo.jpg", "first picture");
    dir.write("scanner/photo.jpg", "second picture");

    // The first copy keeps the picture's own name; the later steps rely on this file being there.
    const std::string first = CopyPictureIntoFolder(dir.file("camera/photo.jpg"), dir.file("temp"));
    EXPECT_EQ(first, dir.file("temp/photo.jpg"));
    // The same picture again: the same copy.
    EXPECT_EQ(CopyPictureIntoFolder(dir.file("camera/photo.jpg"), dir.file("temp")), first);
    // Another picture of that name gets a name of its own, and its own bytes.
    const std::string second = CopyPictureIntoFolder(dir.file("scanner/photo.jpg"), dir.file("temp"));
    EXPECT_EQ(second, dir.file("temp/photo0.jpg"));
    EXPECT_EQ(dir.read("temp/photo.jpg"), "first picture");
    EXPECT_EQ(dir.read("temp/photo0.jpg"), "second picture");
    // photo.jpg is taken by other bytes, but photo0.jpg already holds these, so it is reused and
    // no further copy is made.
    EXPECT_EQ(CopyPictureIntoFolder(dir.file("scanner/photo.jpg"), dir.file("temp")), second);
    // A folder in the way of a name is passed over.
    std::filesystem::create_directory(dir.file("temp/logo.png"));
    dir.write("logo.png", "logo");
    EXPECT_EQ(CopyPictureIntoFolder(dir.file("logo.png"), dir.file("temp")), dir.file("temp/logo0.png"));

    // A failed copy is reported by an exception, so a caller never gets a path to a file that was
    // not written.
    EXPECT_THROW(CopyPictureIntoFolder(dir.file("missing.png"), dir.file("temp")), FileError);
    EXPECT_THROW(CopyPictureIntoFolder(dir.file("logo.png"), dir.file("no such folder")), FileError);
}

TEST(HtmlSaveName, AddsTheExtensionWhenThereIsNone) {
    EXPECT_EQ(HtmlSaveName("/home/u/mail"), "/home/u/mail.html");
    EXPECT_EQ(HtmlSaveName("/home/u/mail.htm"), "/home/u/mail.htm");
    // The dot in the folder name u.d is no extension: just the last part of the path counts.
    EXPECT_EQ(HtmlSaveName("/home/u.d/mail"), "/home/u.d/mail.html");
}

TEST(AppendAddresses, JoinedWithSemicolonAndBlank) {
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"", "b@y.org", "b@y.org"},
        {"a@x.org", "b@y.org", "a@x.org; b@y.org"},
        {"a@x.org; ", "b@y.org", "a@x.org; b@y.org"},
        {"a@x.org;", "b@y.org", "a@x.org; b@y.org"},
        {"a@x.org  ", "b@y.org; c@z.org", "a@x.org; b@y.org; c@z.org"},
        {"   ", "b@y.org", "b@y.org"},
        {"a@x.org", "", "a@x.org"},
    };
    for (const auto& [field, added, expected] : cases)
        EXPECT_EQ(AppendAddresses(field, added), expected) << "'" << field << "' + '" << added << "'";
}

} // namespace
} // namespace zora

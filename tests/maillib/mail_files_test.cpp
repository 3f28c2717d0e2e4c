/*
 * Checks the making of unique files, the size query and the copy on real files in a temporary
 * folder. A unique name is handed out together with an empty file that holds it, which is what
 * keeps later calls and other threads from getting the same name.
 */
#include "core/errors.h"
#include "maillib/mail_files.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

TEST(MailFiles, UniqueFilenamesAreCreatedExclusively) {
    test::TempDir dir;
    const std::string first = GetUniqueFilename(dir.path(), "Indy", "tmp");
    // A trailing slash on the folder and a dot on the extension are both optional: the pattern
    // below wants exactly one of each.
    const std::string second = GetUniqueFilename(dir.path() + "/", "Indy", ".tmp");
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_TRUE(std::regex_match(name, std::regex(dir.path() + "/Indy[0-9A-F]{8}\\.tmp"))) << name;
        EXPECT_TRUE(fs::is_regular_file(name)) << name;
        EXPECT_EQ(fs::file_size(name), 0u);
    }
    EXPECT_EQ(MakeTempFilename("").rfind(TempFolder() + "Indy", 0), 0u);
    fs::remove(MakeTempFilename(""));
}

TEST(MailFiles, ThreadsNeverShareATemporaryFile) {
    test::TempDir dir;
    std::mutex mutex;
    std::set<std::string> names;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                std::string name = MakeTempFilename(dir.path());
                // The lock is taken only after the file is made, so the calls themselves race; it
                // protects just the set.
                const std::lock_guard<std::mutex> lock(mutex);
                names.insert(std::move(name));
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    // 8 threads times 50 names; a set drops duplicates, so a name given twice would lower the
    // count.
    EXPECT_EQ(names.size(), 400u);
    for (const std::string& name : names)
        EXPECT_TRUE(fs::exists(name));
}

TEST(MailFiles, AnUnwritableFolderIsAnError) {
    // /proc takes no new files, not even from root, so the test does not depend on the user
    // running it.
    EXPECT_THROW(GetUniqueFilename("/proc", "Indy", ".tmp"), FileError);
}

TEST(MailFiles, SizesAndCopies) {
    test::TempDir dir;
    dir.write("a.txt", "12345");
    EXPECT_EQ(FileSizeByName(dir.file("a.txt")), 5);
    EXPECT_THROW(FileSizeByName(dir.file("missing")), FileError);

    EXPECT_TRUE(CopyFileTo(dir.file("a.txt"), dir.file("b.txt")));
    EXPECT_EQ(dir.read("b.txt"), "12345");
    dir.write("c.txt", "keep");
    // An existing target is refused and left as it was, not overwritten.
    EXPECT_FALSE(CopyFileTo(dir.file("a.txt"), dir.file("c.txt")));
    EXPECT_EQ(dir.read("c.txt"), "keep");
    EXPECT_FALSE(CopyFileTo(dir.file("missing"), dir.file("d.txt")));
    EXPECT_FALSE(fs::exists(dir.file("d.txt")));
}

} // namespace
} // namespace zora

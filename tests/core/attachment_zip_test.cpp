/*
 * Runs the zip and unzip helpers on real files in a fresh temporary folder per test and compares
 * the archive, the folder and the rewritten list with what is expected. One StringList carries
 * both input and output: ZipAttachments takes attachment paths and leaves the archive plus the
 * files kept outside it, while UnzipFile takes an archive path and a target folder and leaves the
 * paths it wrote. Packing results are read back through libzip directly, so an error shared by the
 * two helpers can't hide itself. The later tests feed UnzipFile hostile, oversized and damaged
 * archives, where ZipError must come with an emptied list.
 */
#include "core/attachment_zip.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_fixture.h"

#include <filesystem>
#include <map>
#include <zip.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

// Entry name -> contents, read back with libzip.
std::map<std::string, std::string> ReadZip(const std::string& path) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) throw std::runtime_error("cannot open " + path);
    std::map<std::string, std::string> entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        // The buffer gets the entry's unpacked size up front, so a single read takes the whole
        // entry and NUL bytes inside it survive.
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        zip_fread(f, data.data(), data.size());
        zip_fclose(f);
        // The name belongs to the open archive; building the map key copies it before the archive
        // is closed. Of two entries with one name, the later would win.
        entries[st.name] = data;
    }
    // Closes the archive without writing anything back, which suits one opened only for reading.
    zip_discard(archive);
    return entries;
}

// Lower case with the leading dot. The other tests' .txt, .doc, .bin and .dat files are not
// listed, so they do go into the archive.
const std::vector<std::string> kDefaultDoNotZip = {".arc", ".arj", ".cab", ".gz",  ".jpeg", ".jpg",
                                                   ".mp3", ".mp4", ".pdf", ".rar", ".tar",  ".taz",
                                                   ".vfc", ".wma", ".wmv", ".zip"};

TEST(GetAttachmentZipName, TakesTheFirstFreeNameInTemp) {
    test::TempDir profile;
    // UserFolder is global to the program, so its value is put back at the end or later tests
    // would work in a deleted folder.
    const std::string saved = UserFolder;
    UserFolder = profile.path() + "/";
    const std::string temp = profile.file("temp/");
    // Nothing has made temp/ yet: the call itself has to create it, as the next check shows.
    EXPECT_EQ(GetAttachmentZipName(), temp + "ZoraMail_Attachments.zip");
    EXPECT_TRUE(fs::is_directory(temp));
    // With the plain name and number 0 taken, the next free one is 1. The numbering starts at 0,
    // directly after the name without a number.
    profile.write("temp/ZoraMail_Attachments.zip", "x");
    profile.write("temp/ZoraMail_Attachments0.zip", "x");
    EXPECT_EQ(GetAttachmentZipName(), temp + "ZoraMail_Attachments1.zip");
    UserFolder = saved;
}

TEST(ZipAttachments, ZipsWhatExistsAndKeepsExcludedFilesBeside) {
    test::TempDir dir;
    dir.write("in/a.txt", "alpha");
    dir.write("in/b.PDF", "pdf");
    // The length is given because the text starts with a NUL, which would otherwise end it at zero
    // characters.
    dir.write("in/c.doc", std::string("\0\x01\x02", 3));
    const std::string archive = dir.file("out.zip");
    StringList list({dir.file("in/a.txt"), dir.file("in/missing.jpg"), dir.file("in/b.PDF"),
                     dir.file("in/missing.txt"), dir.file("in/c.doc")});
    ZipAttachments(archive, list, StringList(kDefaultDoNotZip));
    // Five paths go in and two come out: a.txt and c.doc are now inside the archive, the two
    // missing files are dropped, and b.PDF stays because .pdf is matched in any letter case. The
    // archive stands first.
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{archive, dir.file("in/b.PDF")}));
    const auto entries = ReadZip(archive);
    EXPECT_EQ(entries, (std::map<std::string, std::string>{{"a.txt", "alpha"},
                                                           {"c.doc", std::string("\0\x01\x02", 3)}}));
}

TEST(ZipAttachments, MakesNoArchiveWhenNothingIsLeftToZip) {
    test::TempDir dir;
    const std::string archive = dir.file("out.zip");
    StringList excludedOnly;
    for (const std::string& ext : kDefaultDoNotZip) {
        dir.write("f" + ext, ext);
        excludedOnly.Add(dir.file("f" + ext));
    }
    // One existing file per excluded extension, so every path stays and the list must come back
    // unchanged, without an archive path in front.
    const auto before = excludedOnly.Lines();
    ZipAttachments(archive, excludedOnly, StringList(kDefaultDoNotZip));
    EXPECT_EQ(excludedOnly.Lines(), before);

    StringList empty;
    ZipAttachments(archive, empty, StringList(kDefaultDoNotZip));
    EXPECT_TRUE(empty.Empty());
    // Checked after both calls, so neither the excluded files nor the empty list may have left an
    // archive behind.
    EXPECT_FALSE(fs::exists(archive));
}

TEST(ZipAttachments, UpdatesAnExistingArchive) {
    test::TempDir dir;
    const std::string archive = dir.file("out.zip");
    dir.write("one/a.txt", "old");
    dir.write("one/keep.txt", "keep");
    StringList first({dir.file("one/a.txt"), dir.file("one/keep.txt")});
    ZipAttachments(archive, first, StringList());
    dir.write("two/a.txt", "new");
    StringList second({dir.file("two/a.txt")});
    // Entries are named by file name alone, so two/a.txt replaces the a.txt that came from one/,
    // while keep.txt, absent from the second list, stays in the archive. The empty exclusion list
    // lets everything in.
    ZipAttachments(archive, second, StringList());
    EXPECT_EQ(ReadZip(archive), (std::map<std::string, std::string>{{"a.txt", "new"}, {"keep.txt", "keep"}}));
}

TEST(ZipAttachments, ZippedFilesUnzipByteForByte) {
    test::TempDir dir;
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    std::string large;
    // The arithmetic is unsigned because the product reaches 2,375,692,081 at the last step, more
    // than a 32-bit int holds. The cast keeps the low eight bits.
    for (unsigned i = 0; i < 300000; ++i)
        large += static_cast<char>((i * 7919u) >> 3);
    const std::map<std::string, std::string> files = {
        {"bytes.bin", allBytes}, {"empty.txt", ""}, {"large.dat", large}, {"caf\xC3\xA9.txt", "utf-8 name"}};
    StringList list;
    for (const auto& [name, data] : files) {
        dir.write("src/" + name, data);
        list.Add(dir.file("src/" + name));
    }
    const std::string archive = dir.file("round.zip");
    ZipAttachments(archive, list, StringList(kDefaultDoNotZip));

    StringList unzip({archive, dir.file("dst")}); // no trailing slash
    UnzipFile(unzip);
    std::vector<std::string> expectedPaths;
    for (const auto& [name, data] : files) {
        EXPECT_EQ(dir.read("dst/" + name), data) << name;
        // The map hands out its names in sorted order, so these paths are sorted already; only the
        // unzipped list needs sorting before the two are compared.
        expectedPaths.push_back(dir.file("dst/" + name));
    }
    std::vector<std::string> got = unzip.Lines();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expectedPaths);
}

TEST(UnzipFile, KeepsEveryEntryInsideTheTarget) {
    test::TempDir dir;
    const std::string outside = dir.file("outside.txt");
    // Writing and removing a file leaves an empty target folder, which the symbolic link below
    // needs as its parent.
    dir.write("target/victim.txt", "");
    fs::remove(dir.file("target/victim.txt"));
    dir.write("victim-original.txt", "untouched");
    // The link sits exactly where the entry victim.txt will be unpacked. Writing through it would
    // change a file outside the target.
    fs::create_symlink(dir.file("victim-original.txt"), dir.file("target/victim.txt"));
    // Only the last part of each name counts, with slash and backslash both as separators:
    // "../evil.txt" becomes target/evil.txt. The folder, the symbolic link entry and ".." must
    // yield no file.
    test::ZipBuilder()
        .Add("../evil.txt", "climbed")
        .Add(outside, "absolute")
        .Add("..\\..\\back.txt", "backslashes")
        .Add("a/b.txt", "first b")
        .Add("c/b.txt", "second b")
        .Add("dir/", "", 040755)
        .Add("link", "../../victim-original.txt", 0120777)
        .Add("..", "dots")
        .Add("victim.txt", "replaced")
        .Add("caf\x82.txt", "cp437 name") // no UTF-8 flag: a name written by an old Windows zip
        .Write(dir.file("evil.zip"));

    StringList list({dir.file("evil.zip"), dir.file("target")});
    UnzipFile(list);

    const std::string t = dir.file("target/");
    // Paths follow the archive's order. Both b.txt entries land on one path, which is listed once
    // and holds the later contents.
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{t + "evil.txt", t + "outside.txt", t + "back.txt",
                                                      t + "b.txt", t + "victim.txt", t + "caf\xC3\xA9.txt"}));
    EXPECT_EQ(test::FolderEntries(dir.path()), (std::vector<std::string>{"evil.zip", "target", "victim-original.txt"}));
    EXPECT_EQ(test::FolderEntries(t), (std::vector<std::string>{"b.txt", "back.txt", "caf\xC3\xA9.txt", "evil.txt",
                                                    "outside.txt", "victim.txt"}));
    EXPECT_EQ(dir.read("target/b.txt"), "second b");
    EXPECT_EQ(dir.read("target/outside.txt"), "absolute");
    // The link has to give way to a regular file, leaving the file it pointed to as it was.
    EXPECT_FALSE(fs::is_symlink(t + "victim.txt"));
    EXPECT_EQ(dir.read("target/victim.txt"), "replaced");
    EXPECT_EQ(dir.read("victim-original.txt"), "untouched");
}

TEST(UnzipFile, UnpacksALargeDeflatedEntry) {
    test::TempDir dir;
    // Zeros deflate about a thousand to one, so a high ratio alone must not get an archive of
    // modest size refused.
    test::ZipBuilder().AddZeros("zeros.bin", 4ull * 1024 * 1024).Write(dir.file("zeros.zip"));
    StringList list({dir.file("zeros.zip"), dir.file("target")});
    UnzipFile(list);
    ASSERT_EQ(list.Count(), 1u);
    EXPECT_EQ(dir.read("target/zeros.bin"), std::string(4ull * 1024 * 1024, '\0'));
}

TEST(UnzipFile, RefusesAnArchiveThatExpandsTooFar) {
    test::TempDir dir;
    test::ZipBuilder()
        .Add("small.txt", "fine")
        .AddZeros("zeros.bin", 1024ull * 1024 * 1024)
        .Write(dir.file("bomb.zip"));
    // Makes sure the archive itself is small, so the refusal can only come from the size it
    // unpacks to, 1 GiB.
    ASSERT_LT(fs::file_size(dir.file("bomb.zip")), 4u * 1024 * 1024);
    StringList list({dir.file("bomb.zip"), dir.file("target")});
    EXPECT_THROW(UnzipFile(list), ZipError);
    EXPECT_TRUE(list.Empty());
    // Even small.txt, which comes first and is harmless, must not be unpacked.
    EXPECT_FALSE(fs::exists(dir.file("target"))); // refused before anything was written
}

TEST(UnzipFile, RefusesAnEntryHoldingMoreThanItDeclares) {
    test::TempDir dir;
    // The entry claims 1000 bytes but unpacks to 8 MiB. A check of declared sizes lets it pass, so
    // the surplus has to be noticed while unpacking.
    test::ZipBuilder().AddZeros("liar.bin", 8ull * 1024 * 1024, 1000).Write(dir.file("liar.zip"));
    StringList list({dir.file("liar.zip"), dir.file("target")});
    EXPECT_THROW(UnzipFile(list), ZipError);
    EXPECT_TRUE(list.Empty());
    EXPECT_TRUE(test::FolderEntries(dir.file("target")).empty()); // no partial file left behind
}

TEST(UnzipFile, DamagedOrMissingArchives) {
    test::TempDir dir;
    dir.write("junk.zip", "this is not a zip archive at all");
    StringList junk({dir.file("junk.zip"), dir.file("target")});
    EXPECT_THROW(UnzipFile(junk), ZipError);
    EXPECT_TRUE(junk.Empty());

    std::string truncated = test::ZipBuilder().Add("a.txt", std::string(1000, 'a')).Bytes();
    // A zip keeps its directory of entries at the end, so the first half alone has none to read.
    dir.write("cut.zip", truncated.substr(0, truncated.size() / 2));
    StringList cut({dir.file("cut.zip"), dir.file("target")});
    EXPECT_THROW(UnzipFile(cut), ZipError);

    StringList missing({dir.file("none.zip"), dir.file("target")});
    // An archive that doesn't exist is no error, unlike a damaged one: the call returns normally
    // and leaves the list empty.
    UnzipFile(missing);
    EXPECT_TRUE(missing.Empty());
}

} // namespace
} // namespace zora

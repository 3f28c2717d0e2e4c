/*
 * Covers the list of file extensions kept in DoNotZip.dat of the user folder, and the conversion
 * of UTF-8 to Latin-9. Loading either reads the file or, when there is none, writes the list as it
 * stands in memory. The conversion comes in a strict form that gives up on the first text it
 * cannot represent and a replacing form that puts question marks.
 */
#include "core/core_globals.h"
#include "core/do_not_zip_list.h"
#include "core/latin9.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(DoNotZipList, AMissingFileIsWrittenWithTheListAndAPresentOneIsLoaded) {
    test::TempDir profile;
    // UserFolder is global, so the old value is put back at the end for the tests that follow.
    const std::string saved = UserFolder;
    UserFolder = profile.path() + "/";
    LoadDoNotZipList();
    const std::string builtIn =
        ".arc\r\n.arj\r\n.cab\r\n.gz\r\n.jpeg\r\n.jpg\r\n.mp3\r\n.mp4\r\n.pdf\r\n.rar\r\n"
        ".tar\r\n.taz\r\n.vfc\r\n.wma\r\n.wmv\r\n.zip\r\n";
    EXPECT_EQ(profile.read("DoNotZip.dat"), builtIn);
    EXPECT_EQ(DoNotZipList().Text(), builtIn);

    profile.write("DoNotZip.dat", ".zip\r\n.7z\r\n");
    LoadDoNotZipList();
    // The file had .zip first; the list comes back sorted.
    EXPECT_EQ(DoNotZipList().Lines(), (std::vector<std::string>{".7z", ".zip"}));
    // The next profile without a file keeps what the list holds, as the options dialog does.
    test::TempDir other;
    UserFolder = other.path() + "/";
    LoadDoNotZipList();
    EXPECT_EQ(other.read("DoNotZip.dat"), ".7z\r\n.zip\r\n");
    UserFolder = saved;
}

TEST(Utf8ToLatin9, TheEightLettersOfLatin9AndNothingBeyond) {
    EXPECT_EQ(Utf8ToLatin9("Preis: 5 € Œuvre Šťž"), std::nullopt); // ť is not in Latin-9
    EXPECT_EQ(Utf8ToLatin9("5 € Œ œ Š š Ž ž Ÿ"), "5 \xA4 \xBC \xBD \xA6 \xA8 \xB4 \xB8 \xBE");
    // The literal is split because a hex escape takes in all hex digits after it, and the e would
    // become part of \xDF.
    EXPECT_EQ(Utf8ToLatin9("Grüße à"), "Gr\xFC\xDF"
                                       "e \xE0");
    EXPECT_EQ(Utf8ToLatin9("¤"), std::nullopt); // the sign the euro replaced
    EXPECT_EQ(Utf8ToLatin9("\xFF"), std::nullopt);
    EXPECT_EQ(Utf8ToLatin9(""), "");
}

TEST(Utf8ToLatin9Replacing, OneQuestionMarkForEachCharacterLatin9Lacks) {
    EXPECT_EQ(Utf8ToLatin9Replacing("5 € café"), "5 \xA4 caf\xE9");
    // Latin-9 gave the places of these two signs to the euro and to œ, so they have no byte any
    // more.
    EXPECT_EQ(Utf8ToLatin9Replacing("¤ ½ Šť"), "? ? \xA6?");
    EXPECT_EQ(Utf8ToLatin9Replacing("Привет"), "??????");
    EXPECT_EQ(Utf8ToLatin9Replacing("ok \xF0\x9F\x98\x80!"), "ok ?!"); // an emoji is one character
    EXPECT_EQ(Utf8ToLatin9Replacing(""), "");
}

} // namespace
} // namespace zora

/*
 * Covers both ends of the version check: sorting the text of a fetched page into current, out of
 * date or no version, and reading the addresses from a settings file. No page is fetched; the
 * replies are given as strings.
 */
#include "core/version_check.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(VersionCheck, TheTrimmedPageIsThisVersionAnotherOneOrNone) {
    using R = VersionReply;
    // Building rows from the program's own version keeps them valid when it changes. The fixed
    // rows 9.9 and 10.0.1 hold only while the program has neither number.
    const std::string v(kProgramVersion);
    const std::pair<std::string, R> cases[] = {
        {v, R::Current},
        {v + "\n", R::Current},
        {v + "\r\n", R::Current},
        {" \t" + v + " \r\n", R::Current},
        {"9.9", R::OutOfDate},
        {"10.0.1\r\n", R::OutOfDate},
        {v + ".1", R::OutOfDate},
        {"", R::NotAVersion},
        {"  \r\n", R::NotAVersion},
        {"<html><body>Please log in</body></html>", R::NotAVersion},
        {"404 Not Found", R::NotAVersion},
        {"1..2", R::NotAVersion},
        {".5", R::NotAVersion},
        {"5.", R::NotAVersion},
        {v + "\nmore", R::NotAVersion},
    };
    for (const auto& [page, expected] : cases)
        EXPECT_EQ(ClassifyVersionReply(page), expected) << "'" << page << "'";
}

TEST(VersionCheck, AddressesComeFromTheInstallationFile) {
    test::TempDir dir;
    // Without the file there is no server, and the page address stays empty instead of becoming a
    // bare path.
    EXPECT_EQ(VersionPageUrl(ReadVersionCheckSettings(dir.path())), "");
    dir.write(kVersionCheckFileName,
              "; comment\r\nVersionServer=http://127.0.0.1:8080/\r\nHomePage=https://h.example/"
              "\r\nOther=1\r\nDownloadPage=https://h.example/get?a=b\r\nContactAddress=me@h.example\r\n"
              "PaypalPage=https://h.example/p\r\nAmazonPage=https://h.example/a\r\n");
    const VersionCheckSettings settings = ReadVersionCheckSettings(dir.path());
    // The server's closing slash is not doubled when the path is joined on.
    EXPECT_EQ(VersionPageUrl(settings), "http://127.0.0.1:8080/files/Version.html");
    EXPECT_EQ(settings.HomePage, "https://h.example/");
    // Only the first equals sign parts key from value, so the one in the query survives.
    EXPECT_EQ(settings.DownloadPage, "https://h.example/get?a=b");
    EXPECT_EQ(settings.ContactAddress, "me@h.example");
    EXPECT_EQ(settings.PaypalPage, "https://h.example/p");
    EXPECT_EQ(settings.AmazonPage, "https://h.example/a");
}

} // namespace
} // namespace zora

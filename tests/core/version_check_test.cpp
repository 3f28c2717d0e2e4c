#include "core/version_check.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(VersionCheck, OnlyTheExactVersionTextIsCurrent) {
    EXPECT_FALSE(VersionIsOutOfDate(kProgramVersion));
    for (const std::string& page :
         {std::string(kProgramVersion) + "\n", std::string(kProgramVersion) + "\r\n",
          " " + std::string(kProgramVersion), std::string("9.9"), std::string()})
        EXPECT_TRUE(VersionIsOutOfDate(page)) << "'" << page << "'";
}

TEST(VersionCheck, AddressesComeFromTheInstallationFile) {
    test::TempDir dir;
    EXPECT_EQ(VersionPageUrl(ReadVersionCheckSettings(dir.path())), "");
    dir.write(kVersionCheckFileName,
              "; comment\r\nVersionServer=http://127.0.0.1:8080/\r\nHomePage=https://h.example/"
              "\r\nOther=1\r\nDownloadPage=https://h.example/get?a=b\r\nContactAddress=me@h.example\r\n"
              "PaypalPage=https://h.example/p\r\nAmazonPage=https://h.example/a\r\n");
    const VersionCheckSettings settings = ReadVersionCheckSettings(dir.path());
    EXPECT_EQ(VersionPageUrl(settings), "http://127.0.0.1:8080/files/Version.html");
    EXPECT_EQ(settings.HomePage, "https://h.example/");
    EXPECT_EQ(settings.DownloadPage, "https://h.example/get?a=b");
    EXPECT_EQ(settings.ContactAddress, "me@h.example");
    EXPECT_EQ(settings.PaypalPage, "https://h.example/p");
    EXPECT_EQ(settings.AmazonPage, "https://h.example/a");
}

} // namespace
} // namespace zora

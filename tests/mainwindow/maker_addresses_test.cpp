/*
 * Checks that the addresses read from an installation's folder replace the defaults one by one,
 * and that a missing file, a missing key or an empty value leaves the default in place.
 */
#include "core/version_check.h"
#include "mainwindow/maker_addresses.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(MakerAddressesTest, TheInstallationsSettingsWithDefaultsForWhatItLeavesOut) {
    test::TempDir folder;
    // The folder is still empty, so this reads the defaults alone.
    const MakerAddresses defaults = ReadMakerAddresses(folder.path());
    for (const std::string* value :
         {&defaults.HomePage, &defaults.ContactAddress, &defaults.PaypalPage, &defaults.AmazonPage,
          &defaults.HelpPage, &defaults.ForumPage, &defaults.RegisterAddress})
        EXPECT_FALSE(value->empty());
    EXPECT_NE(defaults.ContactAddress.find('@'), std::string::npos);

    // The lines end in CR LF, so the comparisons below also show that no CR stays on a value.
    // PaypalPage is left out here.
    folder.write(kVersionCheckFileName, "HomePage=https://maker.test/\r\nAmazonPage=https://maker.test/a\r\n"
                                        "ContactAddress=\r\nRegisterAddress=r@maker.test\r\n");
    const MakerAddresses set = ReadMakerAddresses(folder.path());
    EXPECT_EQ(set.HomePage, "https://maker.test/");
    EXPECT_EQ(set.AmazonPage, "https://maker.test/a");
    EXPECT_EQ(set.PaypalPage, defaults.PaypalPage);
    EXPECT_EQ(set.RegisterAddress, "r@maker.test");
    EXPECT_EQ(set.ContactAddress, defaults.ContactAddress); // an empty value is not set
}

} // namespace
} // namespace zora

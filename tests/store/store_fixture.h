#pragma once
// A profile folder of its own for each test, with the store's globals reset
// before and after.

#include "store/mail_records.h"
#include "tests/support/temp_dir.h"

#include <string>

#include <gtest/gtest.h>

namespace zora::test {

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets LoginPassword.
    void UseKey(const std::string& key);

    TempDir profile_;
};

// A record with every member set to something of its own, derived from n.
TMailFile SampleRecord(int n, int attachments);

// Every stored member of two records, one line per member, for readable failures.
std::string Describe(const TMailFile& m);

} // namespace zora::test

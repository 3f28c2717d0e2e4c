#pragma once
// A profile folder of its own for each test, with the store's globals reset
// before and after.

#include "store/mail_records.h"
#include "tests/support/temp_dir.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zora::test {

// Also empties the folder, unread and server-deletion lists, the account-
// derived lists, the folder tree and the hooks, and resets the settings.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Sets LoginPassword.
    void UseKey(const std::string& key);

    TempDir profile_;
};

// A live mail filed in the folder: subject "Mail <n>", Id "<n>-<mail<n>@x>",
// from "from<n>@x", to "to<n>@x", account "Acc", UID "U<n>", a date of its
// own, priority 3.
TMailFile FolderMail(const std::string& folder, int n);

// Adds the mails to the loaded index (not saved), the first one ending up
// at the top.
void FileMails(std::vector<TMailFile> mails);

// The records of the index, top first.
std::vector<TMailFile> IndexRecords();
// The record with this Id; fails the test when there is none.
TMailFile RecordWithId(const std::string& id);

// A record with every member set to something of its own, derived from n.
TMailFile SampleRecord(int n, int attachments);

// Every stored member of two records, one line per member, for readable failures.
std::string Describe(const TMailFile& m);

} // namespace zora::test

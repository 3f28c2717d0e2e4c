/*
 * Checks address searches at three levels: the match of one mail against an address, the address
 * read back from a menu caption, and the search over a filled index. The Mail helper builds the
 * records for the first and the last. The index test fills the shared store under MailHeadLock and
 * keeps that lock through the search.
 */
#include "core/core_globals.h"
#include "core/locks.h"
#include "mainwindow/address_search.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/list_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace zora {
namespace {

TMailFile Mail(const std::string& from, const std::string& to) {
    TMailFile m = test::ListMail(from + to, 45000);
    m.From = from;
    m.ToAddress = to;
    return m;
}

// Traffic compares bare addresses on either side. The other two compare their whole field without
// regard to case, so "me@here; other@x" is not received at "me@here".
TEST(AddressSearchTest, Predicates) {
    struct Case {
        AddressSearch kind;
        std::string from, to, address;
        bool listed;
    } cases[] = {
        {AddressSearch::Traffic, "\"Ann\" <ann@x.org>", "me@here", "Ann Other <ann@x.org>", true},
        {AddressSearch::Traffic, "me@here", "Ann <ann@x.org>", "ann@x.org", true},
        {AddressSearch::Traffic, "bob@x.org", "me@here", "ann@x.org", false},
        {AddressSearch::ReceivedAt, "bob@x.org", "Me@Here", "me@here", true},
        {AddressSearch::ReceivedAt, "bob@x.org", "me@here; other@x", "me@here", false},
        {AddressSearch::SentFrom, "ME@here", "bob@x.org", "me@here", true},
        {AddressSearch::SentFrom, "Me <me@here>", "bob@x.org", "me@here", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchesAddressSearch(c.kind, Mail(c.from, c.to), c.address), c.listed)
            << c.from << " / " << c.to << " / " << c.address;
}

// In "a&&&b@x&" the first two marks give one "&", the third is dropped as the key mark of b, and
// the one at the end is dropped too.
TEST(AddressSearchTest, MenuCaptionLosesItsKeyMarksAndCase) {
    struct Case {
        const char* caption;
        const char* address;
    } cases[] = {{"&Me@Here.org", "me@here.org"}, {"a&&b@x", "a&b@x"}, {"a&&&b@x&", "a&b@x"}, {"", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemAddress(c.caption), c.address) << c.caption;
}

TEST(AddressSearchTest, FindsLiveMailsOnly) {
    test::TempDir profile;
    test::StartEmptyIndex(profile);
    TMailFile first = Mail("ann@x.org", "me@here");
    TMailFile second = Mail("\"Ann\" <ann@x.org>", "me@here");
    second.Subject = "second";
    TMailFile other = Mail("bob@x.org", "me@here");
    other.Subject = "other";
    TMailFile gone = Mail("ann@x.org", "me@here");
    gone.Subject = "gone";
    gone.Deleted = true;
    gone.Folder.clear();
    LockGuard lock(MailHeadLock);
    for (TMailFile* m : {&first, &gone, &other, &second})
        AddMailRecord(*m, false);
    std::vector<std::string> subjects;
    for (const TMailFile& m : FindAddressMails(AddressSearch::Traffic, "ann@x.org"))
        subjects.push_back(m.Subject);
    // Sorting frees the check from the order of the index; the expected list then needs the first
    // mail's subject to sort before "second".
    std::sort(subjects.begin(), subjects.end());
    EXPECT_EQ(subjects, (std::vector<std::string>{first.Subject, "second"}));
}

} // namespace
} // namespace zora

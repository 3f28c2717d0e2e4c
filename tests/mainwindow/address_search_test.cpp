#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "mainwindow/address_search.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/unread_list.h"
#include "tests/mainwindow/list_fixture.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TMailFile Mail(const std::string& from, const std::string& to) {
    TMailFile m = test::ListMail(from + to, 45000);
    m.From = from;
    m.ToAddress = to;
    return m;
}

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

TEST(AddressSearchTest, MenuCaptionLosesItsAmpersandsAndCase) {
    EXPECT_EQ(MenuItemAddress("&Me@Here.org"), "me@here.org");
    EXPECT_EQ(MenuItemAddress("a&&b@x"), "ab@x");
}

TEST(AddressSearchTest, RowsShowAnsweredOverUnreadAndNoTombstones) {
    test::TempDir profile;
    test::StartEmptyIndex(profile);
    TMailFile answered = Mail("ann@x.org", "me@here");
    answered.Answered = true;
    answered.Attachments = {"a.pdf"};
    answered.AttachmentCount = 1;
    TMailFile unread = Mail("\"Ann\" <ann@x.org>", "me@here");
    unread.Subject = "second";
    TMailFile gone = Mail("ann@x.org", "me@here");
    gone.Subject = "gone";
    gone.Deleted = true;
    gone.Folder.clear();
    {
        LockGuard lock(MailHeadLock);
        for (TMailFile* m : {&answered, &unread, &gone})
            AddMailRecord(*m, false);
    }
    {
        LockGuard lock(UnreadLock);
        for (const TMailFile* m : {&answered, &unread})
            for (const std::string& line : {m->Subject, m->From, FormatDayCount(m->Date), m->Id})
                UnreadList.Add(line);
    }
    LockGuard lock(MailHeadLock);
    const std::vector<SearchResultRow> rows = SearchAddress(AddressSearch::Traffic, "ann@x.org");
    ASSERT_EQ(rows.size(), 2u);
    for (const SearchResultRow& row : rows) {
        EXPECT_NE(row.Subject, "gone");
        if (row.Subject == "second") {
            EXPECT_EQ(row.StateImage, 1);
            EXPECT_FALSE(row.HasAttachment);
        } else {
            EXPECT_EQ(row.StateImage, 4);
            EXPECT_TRUE(row.HasAttachment);
        }
        EXPECT_EQ(row.DateKey, FormatDayCount(45000));
    }
}

} // namespace
} // namespace zora

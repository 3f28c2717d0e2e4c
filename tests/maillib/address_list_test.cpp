/*
 * Checks how a single mail address and a comma-separated list of them are read from header text
 * and written back. Most tests walk a table of cases and stream the input or the expected text
 * into the failure message, so a failing row can be told apart. The list tests build on the rules
 * the item tests fix for names, quotes and comments. The two levels differ on malformed text: an
 * item raises, while a list keeps what was read and goes on.
 */
#include "maillib/address_list.h"
#include "maillib/encoded_words.h"
#include "maillib/mail_errors.h"

#include <gtest/gtest.h>

namespace zora {

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the item's own
// namespace; inside the unnamed namespace below it would not be found.
void PrintTo(const TIdEMailAddressItem& item, std::ostream* os) {
    *os << "{" << item.Name << " | " << item.Address << "}";
}

namespace {

TEST(EMailAddressItem, Parses) {
    struct Case {
        std::string text, name, address, written;
    };
    const Case cases[] = {
        {"John Smith <john@example.com>", "John Smith", "john@example.com", "John Smith <john@example.com>"},
        {"  \"Smith, John\" <john@example.com>  ", "Smith, John", "john@example.com",
         "\"Smith, John\" <john@example.com>"},
        {"john@example.com", "", "john@example.com", "john@example.com"},
        {"<john@example.com>", "", "john@example.com", "john@example.com"},
        {"john@example.com (John Smith)", "", "john@example.com", "john@example.com"},
        {"(the boss) john@example.com", "", "john@example.com", "john@example.com"},
        {"John (the (nested) boss) Smith <j@x.com>", "John Smith", "j@x.com", "John Smith <j@x.com>"},
        {"John Smith john@example.com", "John Smith", "john@example.com", "John Smith <john@example.com>"},
        {"\"a \\\"b\\\" c\" <x@y.org>", "a \"b\" c", "x@y.org", "\"a \\\"b\\\" c\" <x@y.org>"},
        {"<\"john doe\"@example.com>", "", "john doe@example.com", "<\"john doe\"@example.com>"},
        {"Name <john@ example . com>", "Name", "john@example.com", "Name <john@example.com>"},
        {"=?ISO-8859-1?Q?J=F6rg?= <j@x.de>", "=?ISO-8859-1?Q?J=F6rg?=", "j@x.de",
         "=?ISO-8859-1?Q?J=F6rg?= <j@x.de>"},
        {"just-a-name", "", "just-a-name", "just-a-name"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        TIdEMailAddressItem item;
        item.SetText(c.text);
        EXPECT_EQ(item.Name, c.name) << c.text;
        EXPECT_EQ(item.Address, c.address) << c.text;
        EXPECT_EQ(item.Text(), c.written) << c.text;
        // The written form must read back to an equal item, so quoting and escaping lose nothing.
        TIdEMailAddressItem again;
        again.SetText(item.Text());
        EXPECT_EQ(again, item) << "reading back " << item.Text();
    }
}

TEST(EMailAddressItem, Writes) {
    struct Case {
        std::string name, address, written;
    };
    const Case cases[] = {
        {"", "a@b.c", "a@b.c"},
        {"A@B.C", "a@b.c", "a@b.c"},
        {"Ann Lee", "ann@b.c", "Ann Lee <ann@b.c>"},
        {"Lee, Ann", "ann@b.c", "\"Lee, Ann\" <ann@b.c>"},
        {"Ann ^ Lee", "ann@b.c", "\"Ann ^ Lee\" <ann@b.c>"},
        {"back\\slash", "x@y", "\"back\\\\slash\" <x@y>"},
        {"", "john doe@example.com", "<\"john doe\"@example.com>"},
        {"", "a\"b@c", "<\"a\\\"b\"@c>"},
        {"", "first.last@x", "first.last@x"},
        {"", "first.la st@x", "first.la st@x"}, // the first non-atom character is the dot
        {"Nobody", "", "Nobody <>"},
    };
    // The constructor takes the address first, the reverse of the table's order.
    for (const Case& c : cases)
        EXPECT_EQ(TIdEMailAddressItem(c.address, c.name).Text(), c.written) << c.written;
}

TEST(EMailAddressItem, AtAfterACompleteAddressRaises) {
    TIdEMailAddressItem item;
    try {
        item.SetText("<a@b.com> c@d.com");
        FAIL() << "no error";
    } catch (const EIdEmailParseError& e) {
        EXPECT_STREQ(e.what(), "@ Outside address");
    }
    // The address read before the error stays in the item.
    EXPECT_EQ(item.Address, "a@b.com");
}

TEST(EMailAddressItem, DomainAndUser) {
    TIdEMailAddressItem item("first@second@host.org", "");
    EXPECT_EQ(item.Domain(), "host.org");
    EXPECT_EQ(item.User(), "first@second");
    // Reading splits at the last "@", but setting the domain cuts at the first, so "second" is
    // lost here.
    item.SetDomain("other.net");
    EXPECT_EQ(item.Address, "first@other.net");
    TIdEMailAddressItem bare("local", "");
    EXPECT_EQ(bare.Domain(), "");
    // Without an "@" the user is empty too, although the address holds text.
    EXPECT_EQ(bare.User(), "");
    bare.SetDomain("x.y");
    EXPECT_EQ(bare.Address, "local@x.y");
}

// Flattens a list to "name|address" strings, so that a whole result compares in one expectation.
std::vector<std::string> Parse(std::string_view value) {
    TIdEMailAddressList list;
    list.SetEMailAddresses(value);
    std::vector<std::string> out;
    for (const TIdEMailAddressItem& item : list)
        out.push_back(item.Name + "|" + item.Address);
    return out;
}

// Commas inside quotes or comments do not split entries, and empty entries are skipped. A group
// gives its members without its label, so "Team: ;" adds nothing.
TEST(EMailAddressList, Parses) {
    struct Case {
        std::string value;
        std::vector<std::string> items; // name|address
    };
    const Case cases[] = {
        {"a@x.org, b@x.org", {"|a@x.org", "|b@x.org"}},
        {"a@x.org", {"|a@x.org"}},
        {"   ", {}},
        {"a@x.org,, b@x.org,", {"|a@x.org", "|b@x.org"}},
        {"<>, a@x.org", {"|a@x.org"}},
        {"\"Doe, John\" <j@x.org>, Kim <k@x.org>", {"Doe, John|j@x.org", "Kim|k@x.org"}},
        {"a@x.org (comment, with a comma), b@x.org", {"|a@x.org", "|b@x.org"}},
        {"Friends: a@x.org, Bo <b@x.org>;", {"|a@x.org", "Bo|b@x.org"}},
        {"undisclosed-recipients:;", {}},
        {"Team: ;, c@x.org", {"|c@x.org"}},
        {"\"quoted \\\" pair, still\" <q@x.org>", {"quoted \" pair, still|q@x.org"}},
        // One bad entry keeps what was read of it; the others still count.
        {"<a@b.com> c@d.com, e@f.com", {"|a@b.com", "|e@f.com"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.value), c.items) << c.value;
}

// The decoded names keep their ISO-8859-1 bytes, such as E9, and the list reader must pass these
// through unchanged.
TEST(EMailAddressList, EncodedNamesAreReadOnceDecoded) {
    EXPECT_EQ(Parse(DecodeHeader("=?ISO-8859-1?Q?Andr=E9?= Pirard <PIRARD@vm1.ulg.ac.be>, "
                                 "=?ISO-8859-1?B?SvZyZw==?= <j@x.de>")),
              (std::vector<std::string>{"Andr\xE9 Pirard|PIRARD@vm1.ulg.ac.be", "J\xF6rg|j@x.de"}));
}

TEST(EMailAddressList, WritesJoinedWithCommas) {
    TIdEMailAddressList list;
    EXPECT_EQ(list.EMailAddresses(), "");
    list.SetEMailAddresses("Ann <a@x.org>, \"Lee, B\" <b@x.org>, c@x.org");
    EXPECT_EQ(list.EMailAddresses(), "Ann <a@x.org>, \"Lee, B\" <b@x.org>, c@x.org");
    TIdEMailAddressList copy;
    copy.AddItems(list);
    copy.AddItems(list);
    // Adding appends and keeps duplicates: three items twice make six.
    EXPECT_EQ(copy.Count(), 6u);
    copy.Delete(0);
    EXPECT_EQ(copy[0].Name, "Lee, B");
}

} // namespace
} // namespace zora

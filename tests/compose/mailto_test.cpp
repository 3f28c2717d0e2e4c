#include "compose/mailto.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(ParseMailtoArgument, Cases) {
    struct Case {
        const char* name;
        std::string arg, address, subject, body;
    };
    const Case cases[] = {
        {"all three fields", "mailto:bob@example.net?subject=Hello&body=Text", "bob@example.net", "Hello",
         "Text"},
        {"address only, capitals", "MAILTO:Bob@Example.net", "Bob@Example.net", "", ""},
        {"blank after the colon", "mailto: bob@example.net", "bob@example.net", "", ""},
        {"blank before the colon", "mailto : bob@example.net?subject=x", "bob@example.net", "x", ""},
        {"body before subject keeps both", "mailto:a@b?body=Line&subject=Sub", "a@b", "Sub", "Line"},
        {"decoded after splitting", "mailto:a@b?subject=A%26B%3Dc&body=x%20y%0D%0Az", "a@b", "A&B=c",
         "x y\r\nz"},
        {"keys in any case, other fields ignored", "mailto:a@b?CC=c@d&Subject=S&BODY=B", "a@b", "S", "B"},
        {"body without a question mark", "mailto:a@b&body=x", "a@b", "", "x"},
        {"a cut escape stays", "mailto:a@b?subject=50%&body=%4", "a@b", "50%", "%4"},
        {"empty fields", "mailto:?subject=&body=", "", "", ""},
        {"escaped address", "mailto:a%40b", "a@b", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMailHead head;
        ParseMailtoArgument(c.arg, head);
        EXPECT_EQ(head.Address, c.address);
        EXPECT_EQ(head.Subject, c.subject);
        EXPECT_EQ(head.Body, c.body);
    }
    TMailHead kept{"x", "y", "z"};
    ParseMailtoArgument("http://example.net/?subject=a", kept);
    EXPECT_EQ(kept.Address + kept.Subject + kept.Body, "xyz") << "no prefix: nothing changes";
    ParseMailtoArgument("mailto", kept);
    EXPECT_EQ(kept.Address, "x");
}

} // namespace
} // namespace zora

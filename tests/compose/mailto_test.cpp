/*
 * Command-line style mailto arguments are parsed into a TMailHead, whose address, subject and body
 * are then compared with the expected text. The table covers how the argument is split into
 * fields, when percent escapes are decoded and which fields are ignored. Afterwards one filled
 * head is passed in twice with arguments that are no mailto link, to show that it keeps its
 * contents.
 */
#include "compose/mailto.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(ParseMailtoArgument, Cases) {
    struct Case {
        const char* name;
        std::string arg, address, subject, body;
    };
    // The order of work matters: fields are split at the raw "?" and "&" first, and escapes are
    // decoded afterwards. In "subject=x%26body%3Dy&body=z" only the bare "&" separates, so the
    // subject becomes "x&body=y" and the body "z". Decoding first would produce a second body
    // field. An escape without two hex digits, such as "50%" or "%4", stays as typed.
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
        // the examples of RFC 6068
        {"rfc: plain", "mailto:chris@example.com", "chris@example.com", "", ""},
        {"rfc: subject", "mailto:infobot@example.com?subject=current-issue", "infobot@example.com",
         "current-issue", ""},
        {"rfc: body lines", "mailto:infobot@example.com?body=send%20current-issue%0D%0Asend%20index",
         "infobot@example.com", "", "send current-issue\r\nsend index"},
        {"rfc: other header", "mailto:list@example.org?In-Reply-To=%3C3469A91.D10AF4C@example.com%3E",
         "list@example.org", "", ""},
        {"rfc: cc and body", "mailto:joe@example.com?cc=bob@example.com&body=hello", "joe@example.com", "",
         "hello"},
        {"rfc: percent in the address", "mailto:gorby%25kremvax@example.com", "gorby%kremvax@example.com", "",
         ""},
        {"rfc: question mark in the address", "mailto:unlikely%3Faddress@example.com?blat=foop",
         "unlikely?address@example.com", "", ""},
        {"rfc: ampersand in the address", "mailto:Mike%26family@example.org", "Mike&family@example.org", "",
         ""},
        {"rfc: quoted local part", "mailto:%22not%40me%22@example.org", "\"not@me\"@example.org", "", ""},
        {"rfc: UTF-8 subject", "mailto:user@example.org?subject=caf%C3%A9", "user@example.org", "caf\xC3\xA9",
         ""},
        {"encoded body= in the subject", "mailto:a@b?subject=x%26body%3Dy&body=z", "a@b", "x&body=y", "z"},
        {"fields cut at the end", "mailto:a@b?subject", "a@b", "", ""},
        {"a 64 KB subject", "mailto:a@b?subject=" + std::string(64 * 1024, 's') + "&body=b", "a@b",
         std::string(64 * 1024, 's'), "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh head for each row, since a field missing from one argument could otherwise show
        // the value of the row before.
        TMailHead head;
        ParseMailtoArgument(c.arg, head);
        EXPECT_EQ(head.Address, c.address);
        EXPECT_EQ(head.Subject, c.subject);
        EXPECT_EQ(head.Body, c.body);
    }
    // Three different letters, so that the joined text reveals a cleared or changed field. The
    // argument holds a subject field on purpose: without the prefix even that must not be read.
    TMailHead kept{"x", "y", "z"};
    ParseMailtoArgument("http://example.net/?subject=a", kept);
    EXPECT_EQ(kept.Address + kept.Subject + kept.Body, "xyz") << "no prefix: nothing changes";
    // The word alone is not enough; the colon belongs to the prefix.
    ParseMailtoArgument("mailto", kept);
    EXPECT_EQ(kept.Address, "x");
}

} // namespace
} // namespace zora

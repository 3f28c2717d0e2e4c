// The failure report's mailto address: the fixed texts in their order, and
// every value encoded so that none can end the subject or add a header.

#include "core/version_check.h"
#include "mainwindow/maker_links.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(MakerLinks, TheFailureReportHoldsTheFactsInTheirOrder) {
    // The version is taken from the program's constant, so a new version does not break the
    // expected text.
    const std::string v(kProgramVersion);
    FailureReportFacts facts;
    facts.AutoCheck = true;
    facts.AutoCheckInterval = "3";
    facts.Accounts = "1 Pop3 Auto-Checkmail without pwd";
    facts.BrowserVersion = "6.4.2";
    // Facts are separated by an encoded CR. Fixed texts are encoded too: a blank becomes %20 and a
    // colon %3A.
    EXPECT_EQ(FailureReportUrl("support@zora-mail.example.org", facts),
              "mailto:support@zora-mail.example.org?Subject=Failure%20from%20Zora-Mail%3A_" + v +
                  "&BODY=Zora-Mail%3A%20" + v +
                  "%0DSettings%3A%0DAuto-Checkmail%3A%20True%0D3%0DMail-Accounts%3A%0D1%20Pop3%20"
                  "Auto-Checkmail%20without%20pwd%0D%0D6.4.2");
    facts.AutoCheck = false;
    // The field between the accounts and the browser version is empty when this is false, which
    // gives the two CRs in a row above. When it is true the word fills that place.
    facts.Encrypted = true;
    const std::string url = FailureReportUrl("support@zora-mail.example.org", facts);
    EXPECT_NE(url.find("Auto-Checkmail%3A%20False%0D"), std::string::npos);
    EXPECT_NE(url.find("pwd%0DEncrypted%0D6.4.2"), std::string::npos);
}

TEST(MakerLinks, NoValueCanBreakOutOfTheAddress) {
    struct Case {
        std::string interval;
        std::string encoded;
    };
    // A percent sign has to be encoded itself, or a mail program would read it as the start of a
    // code. The fifth value is one letter of two UTF-8 bytes, and each byte gets its own code.
    const Case cases[] = {
        {"5&cc=x@evil.example", "5%26cc%3Dx%40evil.example"},
        {"1\r\nBcc: x", "1%0D%0ABcc%3A%20x"},
        {"50%", "50%25"},
        {"a?b#c", "a%3Fb%23c"},
        {"\xC3\xA4", "%C3%A4"},
        {"\"quoted\" <x>", "%22quoted%22%20%3Cx%3E"},
    };
    for (const Case& c : cases) {
        FailureReportFacts facts;
        facts.AutoCheckInterval = c.interval;
        const std::string url = FailureReportUrl("s@zora-mail.example.org", facts);
        // Looking for the CR on both sides proves that the value stands there whole, with nothing
        // left unencoded around it.
        EXPECT_NE(url.find("%0D" + c.encoded + "%0D"), std::string::npos) << url;
        EXPECT_EQ(url.find('&'), url.find("&BODY=")) << "one \"&\" only: " << url;
        EXPECT_EQ(url.find('?'), url.find("?Subject=")) << url;
    }
}

TEST(MakerLinks, TheRegisterSubjectNamesThisVersion) {
    // This is the plain subject, not part of an address, so its colon and blank are not encoded.
    EXPECT_EQ(RegisterSubject(), "Register Zora-Mail:_" + std::string(kProgramVersion));
}

} // namespace
} // namespace zora

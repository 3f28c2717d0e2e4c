/*
 * Compares Md5Hex with known lower-case digests, from the empty input to bytes that are not text.
 */
#include "platform/md5.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(Md5Hex, DigestsOfRfc1321AndAnApopChallenge) {
    struct Case {
        std::string input;
        const char* digest;
    };
    // The last input is given its length explicitly, because its leading zero byte would otherwise
    // end it and leave an empty string.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        // RFC 1939's APOP example: the timestamp followed by the password.
        {"<1896.697170952@dbc.mtview.ca.us>tanstaaf", "c4c9334bac560ecc979e58001b3e22fb"},
        {std::string("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(c.input), c.digest) << c.input;
}

} // namespace
} // namespace zora

// The address rules the httpmail client keeps the account's password by:
// which places count as one (scheme, host and port, the port filled in from
// the scheme), how a server's reference is made absolute, and the address as
// the log shows it; and what the request refuses before it connects.

#include "platform/net_errors.h"
#include "platform/web_request.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(WebOrigin, SchemeHostAndPortWithTheDefaultPortFilledIn) {
    const struct {
        const char* url;
        const char* origin;
    } cases[] = {
        {"http://Mail.Example.Test/u/", "http://mail.example.test:80"},
        {"http://mail.example.test:80/other", "http://mail.example.test:80"},
        {"HTTPS://mail.example.test/u/", "https://mail.example.test:443"},
        {"https://mail.example.test:8443/", "https://mail.example.test:8443"},
        {"http://user:secret@mail.example.test:81/", "http://mail.example.test:81"},
        {"ftp://mail.example.test/", ""},
        {"file:///etc/passwd", ""},
        {"/u/folders/", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WebOrigin(c.url), c.origin) << c.url;
}

TEST(WebUrls, ReferencesResolvedAndPasswordsNeverShown) {
    const std::string base = "http://mail.example.test/u/folders/inbox/";
    EXPECT_EQ(ResolveWebUrl(base, "a%20b.eml"), "http://mail.example.test/u/folders/inbox/a%20b.eml");
    EXPECT_EQ(ResolveWebUrl(base, "/u/folders/"), "http://mail.example.test/u/folders/");
    EXPECT_EQ(ResolveWebUrl(base, "https://other.test/x"), "https://other.test/x");
    EXPECT_EQ(ResolveWebUrl("not an address", "x"), "");
    EXPECT_EQ(WebUrlForDisplay("https://ann:secret@mail.example.test/u/"), "https://mail.example.test/u/");
    EXPECT_EQ(WebUrlForDisplay("ann:secret@nowhere"), "(an address that cannot be read)");
}

TEST(SendWebRequest, OnlyHttpAndHttpsGoOut) {
    for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
        WebRequest request;
        request.Url = url;
        EXPECT_THROW(SendWebRequest(request), NetError) << url;
    }
}

} // namespace
} // namespace zora

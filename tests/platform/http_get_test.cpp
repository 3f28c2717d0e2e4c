/*
 * Checks that HttpGet returns the body of a successful reply unchanged, final newline included,
 * and std::nullopt for an error status, an address that is not HTTP or a server that stays silent.
 */
#include "platform/http_get.h"
#include "tests/support/http_responder.h"

#include <chrono>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using test::HttpResponder;

TEST(HttpGet, TheBodyOfASuccessfulReplyAsItStands) {
    HttpResponder server(200, "0.1\n");
    EXPECT_EQ(HttpGet(server.BaseUrl() + "files/Version.html"), "0.1\n");
    EXPECT_EQ(server.LastRequestLine(), "GET /files/Version.html HTTP/1.1");
}

TEST(HttpGet, FailuresGiveNothing) {
    HttpResponder notFound(404, "missing");
    EXPECT_EQ(HttpGet(notFound.BaseUrl()), std::nullopt);
    EXPECT_EQ(HttpGet("file:///etc/passwd"), std::nullopt);
    EXPECT_EQ(HttpGet("not an address"), std::nullopt);
}

TEST(HttpGet, ASilentServerCostsNoMoreThanTheTimeOut) {
    HttpResponder silent(0, "");
    const auto start = std::chrono::steady_clock::now();
    // The bound of 10 seconds is far above the limits of 1000 and 1500 ms, which leaves room for a
    // slow machine.
    EXPECT_EQ(HttpGet(silent.BaseUrl(), {1000ms, 1500ms}), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // One request means that a timed-out fetch is not repeated.
    EXPECT_EQ(silent.Requests(), 1);
}

} // namespace
} // namespace zora

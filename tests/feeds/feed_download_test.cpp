// Feeds read from a server on loopback: redirects, errors, charsets from the
// HTTP header, a large feed, and the hostile ones (silent, huge, cut off):
// each read ends with a clear error and leaves no file behind.

#include "core/file_helpers.h"
#include "feeds/feed_download.h"
#include "tests/feeds/feed_fixtures.h"
#include "tests/support/http_responder.h"
#include "tests/support/paths.h"
#include "tests/support/peers.h"
#include "tests/support/socks4_peer.h"
#include "tests/support/temp_dir.h"

#include <chrono>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;
using test::BigFeed;
using test::Fixture;
using test::HttpResponder;

class FeedDownloadTest : public ::testing::Test {
protected:
    FeedDownloadTest()
        : server_(std::map<std::string, HttpResponder::File>{
              {"/planet.xml", {"application/rss+xml", Fixture("feeds/planet.xml")}},
              {"/rdf.xml", {"application/rdf+xml", Fixture("feeds/rdf.xml")}},
              {"/latin1.xml",
               {"text/xml", "<?xml version=\"1.0\" "
                            "encoding=\"ISO-8859-1\"?><rss><item><title>Caf\xE9</title></item></rss>"}},
              {"/latin1-by-header.xml",
               {"text/xml; charset=\"iso-8859-1\"", "<rss><item><title>Caf\xE9</title></item></rss>"}},
              {"/utf8.xml", {"text/xml", "<rss><item><title>Caf\xC3\xA9</title></item></rss>"}},
              {"/big.xml", {"application/rss+xml", BigFeed(3000, 1000)}},
              {"/huge.xml", {"application/rss+xml", BigFeed(11000, 1000)}},
              {"/moved", {"text/html", "", 301, "Location: /planet.xml\r\n"}},
              {"/loop", {"text/html", "", 302, "Location: /loop\r\n"}},
              {"/to-file", {"text/html", "", 301, "Location: file:///etc/passwd\r\n"}},
              {"/cut.xml", {"application/rss+xml", "<rss><channel><item><title>Half", 200, "", true}},
              {"/silent.xml", {"application/rss+xml", "", 0}}}) {
        saved_ = FeedDownloadLimits;
        FeedDownloadLimits = {2000ms, 1000ms, 4000ms, 5};
    }
    ~FeedDownloadTest() override { FeedDownloadLimits = saved_; }

    FeedRead Read(const std::string& path, std::function<bool(std::int64_t, std::int64_t)> progress = {}) {
        return ReadFeed(server_.BaseUrl() + path, profile_.path() + "/", {}, progress);
    }
    std::vector<std::string> TempFiles() const { return test::FolderEntries(profile_.file("temp")); }

    HttpResponder server_;
    test::TempDir profile_;
    FeedLimits saved_;
};

TEST_F(FeedDownloadTest, AFeedIsReadIntoAFileOfTheProfile) {
    const FeedRead read = Read("planet.xml");
    ASSERT_TRUE(read.Read()) << read.Error;
    EXPECT_EQ(read.Error, "");
    EXPECT_EQ(read.File, profile_.file("temp/news0.xml"));
    EXPECT_EQ(ReadFileToString(read.File), Fixture("feeds/planet.xml"));
    EXPECT_EQ(read.Document.ChannelTitle, "Planet Zora \xE2\x80\x93 Nachrichten"); // UTF-8, no declaration
    ASSERT_EQ(read.Document.Items.size(), 3u);
    EXPECT_NE(read.Document.Items[0].Content.find("Postf\xC3\xA4"
                                                  "cher"),
              std::string::npos);
    // The next read takes the next free name.
    EXPECT_EQ(Read("planet.xml").File, profile_.file("temp/news1.xml"));
}

TEST_F(FeedDownloadTest, RedirectsAreFollowedWithinLimits) {
    const FeedRead moved = Read("moved");
    ASSERT_TRUE(moved.Read()) << moved.Error;
    EXPECT_EQ(moved.Document.Items.size(), 3u);
    EXPECT_EQ(server_.RequestLines().back(), "GET /planet.xml HTTP/1.1");

    const FeedRead loop = Read("loop");
    EXPECT_FALSE(loop.Downloaded);
    EXPECT_EQ(loop.Error, "The address was redirected too often.");
    const FeedRead toFile = Read("to-file");
    EXPECT_FALSE(toFile.Downloaded);
    EXPECT_NE(toFile.Error, "");
}

TEST_F(FeedDownloadTest, CharsetsFromTheHeaderTheDeclarationOrUtf8) {
    const struct {
        const char* path;
        const char* charset;
    } cases[] = {{"latin1.xml", "iso-8859-1"}, {"latin1-by-header.xml", "iso-8859-1"}, {"utf8.xml", "utf-8"}};
    for (const auto& c : cases) {
        const FeedRead read = Read(c.path);
        ASSERT_EQ(read.Document.Items.size(), 1u) << c.path << read.Error;
        EXPECT_EQ(read.Document.Charset, c.charset) << c.path;
        EXPECT_EQ(read.Document.Items[0].Title, "Caf\xC3\xA9") << c.path;
    }
}

TEST_F(FeedDownloadTest, AnRdfFeedAndALargeOne) {
    const FeedRead rdf = Read("rdf.xml");
    ASSERT_TRUE(rdf.Read()) << rdf.Error;
    ASSERT_EQ(rdf.Document.Items.size(), 2u);
    EXPECT_EQ(rdf.Document.Items[1].Title, "Second RDF item");
    EXPECT_EQ(rdf.Document.ChannelTitle, "RDF Site Summary");
    const FeedRead big = Read("big.xml");
    ASSERT_TRUE(big.Read()) << big.Error;
    EXPECT_GT(FileSizeOf(big.File), 3'000'000);
    EXPECT_EQ(big.Document.Items.size(), 3000u);
    EXPECT_EQ(big.Document.Items.back().Title, "Item 2999");
}

TEST_F(FeedDownloadTest, FailuresAreToldAndLeaveNoFile) {
    const struct {
        const char* path;
        const char* error;
        bool downloaded;
    } cases[] = {
        {"missing.xml", "The server answered with status 404.", false},
        {"huge.xml", "The document is larger than 10 MB.", false},
        {"cut.xml", "The connection closed before the whole document arrived.", false},
        {"silent.xml", "The server did not answer in time.", false},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const FeedRead read = Read(c.path);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 15s) << c.path;
        EXPECT_EQ(read.Downloaded, c.downloaded) << c.path;
        EXPECT_EQ(read.Error, c.error) << c.path;
        EXPECT_EQ(read.File, "") << c.path;
    }
    EXPECT_TRUE(TempFiles().empty());
    // A read that is stopped stops at once.
    const FeedRead stopped = Read("big.xml", [](std::int64_t, std::int64_t) { return false; });
    EXPECT_EQ(stopped.Error, "The download was stopped.");
    EXPECT_TRUE(TempFiles().empty());
    // Only the web is read.
    EXPECT_EQ(ReadFeed("file:///etc/passwd", profile_.path() + "/", {}, {}).Error,
              "Only http and https addresses can be read.");
}

TEST_F(FeedDownloadTest, AServerWhoseCertificateIsNotTrustedIsNotRead) {
    // The peers' dovecot speaks TLS with a certificate of its own making.
    const std::string url =
        "https://" + test::PeerValue("TLS_HOST") + ":" + test::PeerValue("IMAPS_PORT") + "/feed.xml";
    const FeedRead read = ReadFeed(url, profile_.path() + "/", {}, {});
    EXPECT_FALSE(read.Downloaded);
    EXPECT_EQ(read.Error.rfind("The server's certificate could not be verified: ", 0), 0u) << read.Error;
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(FeedDownloadTest, TheProxyOfTheOptionsIsUsed) {
    test::Socks4Peer proxy;
    TIdSocksInfo socks;
    socks.Host = "127.0.0.1";
    socks.Port = proxy.port();
    socks.Version = svSocks4A;
    const std::string url = "http://localhost:" + server_.BaseUrl().substr(17) + "planet.xml";
    const FeedRead read = ReadFeed(url, profile_.path() + "/", socks, {});
    ASSERT_TRUE(read.Read()) << read.Error;
    ASSERT_EQ(proxy.Requests().size(), 1u);
    EXPECT_EQ(proxy.Requests()[0].substr(0, 13), "4A localhost:");
}

TEST_F(FeedDownloadTest, ANotWellFormedDocumentIsKeptAndTold) {
    // Downloaded, but no feed: the page shows no items and says why.
    HttpResponder page(200, "<html><body><p>Moved to a new address<br></body></html>");
    const FeedRead read = ReadFeed(page.BaseUrl(), profile_.path() + "/", {}, {});
    EXPECT_TRUE(read.Downloaded);
    EXPECT_FALSE(read.Read());
    EXPECT_NE(read.Error.find("not well-formed XML (line 1)"), std::string::npos) << read.Error;
}

} // namespace
} // namespace zora

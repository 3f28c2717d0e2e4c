// Which mail pages could load anything from the network.

#include "mainwindow/remote_references.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// The answer leans to true: false promises that nothing loads, while true only means that
// something might. Schemes count in any letter case and without slashes, as in
// "Http:tracker.example", and so does a bare "//" at the start of an address. A relative file name
// or a "#top" anchor does not.
TEST(RemoteReferences, OnlyPagesWithoutAnyWebAddressAreSureToLoadNothing) {
    const struct {
        const char* page;
        bool mayLoad;
    } cases[] = {
        {"<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>"
         "<body><p><font size=\"2\">Shall we meet at noon?</font></p></body></html>",
         false},
        {"<p><img src=\"cid-picture.png\"> <a href=\"#top\">top</a></p>", false},
        {"", false},
        {"<img src=\"http://tracker.example/p.gif\">", true},
        {"<img src=\"HTTPS://tracker.example/p.gif\">", true},
        {"<img src=\"//tracker.example/p.gif\">", true},
        {"<div style=\"background:url(Http:tracker.example/b.png)\">", true},
        {"<link rel=stylesheet href=\"ftp://files.example/s.css\">", true},
        {"<a href=\"https://example.org/\">only a link</a>", true}, // cannot be told apart
    };
    // The page itself is printed on failure, since the cases have no names.
    for (const auto& c : cases)
        EXPECT_EQ(MayReferToRemoteContent(c.page), c.mayLoad) << c.page;
}

} // namespace
} // namespace zora

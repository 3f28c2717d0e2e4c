// Links opened outside: which schemes go, how the custom browser gets its
// arguments (a real program started), and that the desktop's handler gets
// the link unchanged.

#include "platform/ui/outside_open.h"
#include "tests/support/temp_dir.h"
#include "tests/support/url_catcher.h"

#include <filesystem>
#include <fstream>

#include <QDesktopServices>
#include <QTest>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(OutsideOpen, OnlyWebAndMailLinksGoOutside) {
    const struct {
        const char* url;
        LinkKind kind;
    } cases[] = {
        {"http://example.test/a", LinkKind::Web},
        {"HTTPS://example.test/a?b=c#d", LinkKind::Web},
        {"mailto:bob@example.test?subject=Hi", LinkKind::Mail},
        {"file:///etc/passwd", LinkKind::Refused},
        {"javascript:alert(1)", LinkKind::Refused},
        {"data:text/html,<p>x</p>", LinkKind::Refused},
        {"ftp://example.test/x", LinkKind::Refused},
        {"smb://host/share", LinkKind::Refused},
        {"vbscript:x", LinkKind::Refused},
        {"http:///no-host", LinkKind::Refused},
        {"", LinkKind::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KindOfLink(QUrl(QString::fromLatin1(c.url))), c.kind) << c.url;
}

TEST(OutsideOpen, CustomBrowserArgumentsKeepTheLinkInOneArgument) {
    const QUrl url(QStringLiteral("http://example.test/a b\"c;$(rm -rf x)`d`"));
    const QString link = url.toString(QUrl::FullyEncoded);
    EXPECT_FALSE(link.contains(QLatin1Char(' ')));
    EXPECT_FALSE(link.contains(QLatin1Char('"')));
    const struct {
        const char* parameters;
        QStringList expected;
    } cases[] = {
        {"--new-window [%URL%]", {QStringLiteral("--new-window"), link}},
        {"[%URL%]", {link}},
        {"-a \"two words\" --open=[%URL%]", {"-a", "two words", "--open=" + link}},
        {"--private", {QStringLiteral("--private")}},
        {"[%URL%] [%URL%]", {link, link}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CustomBrowserArguments(QString::fromLatin1(c.parameters), url), c.expected) << c.parameters;
}

// The browser program is a script that writes each argument on a line of its own.
TEST(OutsideOpen, CustomBrowserReceivesTheLinkAsOneArgument) {
    test::TempDir folder;
    const std::string out = folder.file("args.txt");
    folder.write("browser.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + out +
                                   ".tmp\" && mv \"" + out + ".tmp\" \"" + out + "\"\n");
    std::filesystem::permissions(folder.file("browser.sh"), std::filesystem::perms::owner_all);
    const QUrl url(QStringLiteral("http://example.test/search?q=a b\"c"));
    const CustomBrowser browser{true, QString::fromStdString(folder.file("browser.sh")),
                                QStringLiteral("--new-window [%URL%]")};
    ASSERT_EQ(OpenLinkOutside(url, browser, {}), LinkOpened::Yes);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(out); }, 10000));
    EXPECT_EQ(folder.read("args.txt"), "--new-window\nhttp://example.test/search?q=a%20b%22c\n");
}

TEST(OutsideOpen, DesktopHandlerAndMailAndRefusals) {
    test::UrlCatcher desktop;
    for (const char* scheme : {"http", "https", "file", "mailto", "javascript"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop, "Open");
    QList<QUrl> mails;
    const auto mail = [&](const QUrl& url) { mails << url; };
    EXPECT_EQ(OpenLinkOutside(QUrl(QStringLiteral("https://example.test/x")), {}, mail), LinkOpened::Yes);
    EXPECT_EQ(OpenLinkOutside(QUrl(QStringLiteral("mailto:bob@example.test")), {}, mail), LinkOpened::Yes);
    EXPECT_EQ(OpenLinkOutside(QUrl(QStringLiteral("file:///etc/passwd")), {}, mail), LinkOpened::Refused);
    EXPECT_EQ(OpenLinkOutside(QUrl(QStringLiteral("javascript:alert(1)")), {}, mail), LinkOpened::Refused);
    // A custom browser that is switched off leaves it to the desktop; one that cannot start says so.
    EXPECT_EQ(OpenLinkOutside(QUrl(QStringLiteral("http://example.test/y")),
                              {false, QStringLiteral("/bin/false"), QStringLiteral("[%URL%]")}, mail),
              LinkOpened::Yes);
    EXPECT_EQ(OpenLinkOutside(QUrl(QStringLiteral("http://example.test/z")),
                              {true, QStringLiteral("/nonexistent/browser"), QStringLiteral("[%URL%]")},
                              mail),
              LinkOpened::NoProgram);
    for (const char* scheme : {"http", "https", "file", "mailto", "javascript"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    EXPECT_EQ(desktop.urls, (QList<QUrl>{QUrl(QStringLiteral("https://example.test/x")),
                                         QUrl(QStringLiteral("http://example.test/y"))}));
    EXPECT_EQ(mails, QList<QUrl>{QUrl(QStringLiteral("mailto:bob@example.test"))});
}

} // namespace
} // namespace zora

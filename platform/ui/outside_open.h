#pragma once
// Links of a mail opened outside the program: web addresses in the user's
// browser, mail addresses in a new mail; everything else (file:, javascript:,
// data:, other programs' schemes) is refused and logged, since a mail could
// otherwise start a local program or reach a local file. A browser of the
// user's choosing is started with an argument list, never through a shell.

#include <functional>

#include <QString>
#include <QStringList>
#include <QUrl>

namespace zora {

enum class LinkKind { Web, Mail, Refused };

// http and https are web links, mailto a mail link; the rest is refused.
LinkKind KindOfLink(const QUrl& url);

// The browser the options name instead of the desktop's: the program and its
// parameter text, in which "[%URL%]" stands for the link.
struct CustomBrowser {
    bool use = false;
    QString program;
    QString parameters;
};

// The arguments of the custom browser for a link: the parameter text split
// as a command line is (blanks part arguments, double quotes hold them
// together), then every "[%URL%]" replaced by the link, percent-encoded
// (blanks and double quotes too), so that the link stays inside its argument.
QStringList CustomBrowserArguments(const QString& parameters, const QUrl& url);

enum class LinkOpened { Yes, Refused, NoProgram };

// Opens a web link in the custom browser (when used) or the desktop's; a
// mail link goes to `openMail`. Refused: a link of another kind; NoProgram:
// no browser could be started.
LinkOpened OpenLinkOutside(const QUrl& url, const CustomBrowser& browser,
                           const std::function<void(const QUrl&)>& openMail);

// A file of the program (a saved attachment) in the desktop's program for its type.
bool OpenFileOutside(const QString& path);

} // namespace zora

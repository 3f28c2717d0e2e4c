/*
 * Sorts a link by its scheme and sends it on: web links to a custom browser or the desktop's
 * handler, mail links to the caller's callback. OpenLinkOutside asks KindOfLink first, so a link
 * of another kind goes to neither. OpenFileOutside hands a path to the desktop without that
 * sorting.
 */
#include "platform/ui/outside_open.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>

namespace zora {

namespace {

Q_LOGGING_CATEGORY(lcLinks, "zora.links")

const QString kUrlMarker = QStringLiteral("[%URL%]");

} // namespace

LinkKind KindOfLink(const QUrl& url) {
    if (!url.isValid()) return LinkKind::Refused;
    const QString scheme = url.scheme().toLower();
    if ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty())
        return LinkKind::Web;
    if (scheme == QLatin1String("mailto")) return LinkKind::Mail;
    return LinkKind::Refused;
}

QStringList CustomBrowserArguments(const QString& parameters, const QUrl& url) {
    const QString link = url.toString(QUrl::FullyEncoded); // no blank or double quote is left
    QStringList arguments = QProcess::splitCommand(parameters);
    for (QString& argument : arguments)
        argument.replace(kUrlMarker, link);
    return arguments;
}

LinkOpened OpenLinkOutside(const QUrl& url, const CustomBrowser& browser,
                           const std::function<void(const QUrl&)>& openMail) {
    switch (KindOfLink(url)) {
    case LinkKind::Refused:
        // Cut to 200 characters, so a very long link cannot flood the log.
        qCWarning(lcLinks).noquote() << "refused link" << url.toString(QUrl::FullyEncoded).left(200);
        return LinkOpened::Refused;
    case LinkKind::Mail:
        if (openMail) openMail(url);
        return LinkOpened::Yes;
    case LinkKind::Web:
        break;
    }
    // A custom browser that fails to start ends in NoProgram; the desktop's handler is tried only
    // when no custom one is set.
    if (browser.use && !browser.program.isEmpty()) {
        const QStringList arguments = CustomBrowserArguments(browser.parameters, url);
        if (QProcess::startDetached(browser.program, arguments)) return LinkOpened::Yes;
        qCWarning(lcLinks).noquote() << "could not start the browser" << browser.program;
        return LinkOpened::NoProgram;
    }
    if (QDesktopServices::openUrl(url)) return LinkOpened::Yes;
    qCWarning(lcLinks).noquote() << "no program of the desktop opens" << url.scheme() << "links";
    return LinkOpened::NoProgram;
}

bool OpenFileOutside(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace zora

#pragma once
// Stands in for the desktop's URL handler (QDesktopServices::setUrlHandler
// with the slot "Open"): notes every URL the program hands to the desktop.

#include <QList>
#include <QObject>
#include <QUrl>

namespace zora::test {

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void Open(const QUrl& url) { urls << url; }
};

} // namespace zora::test

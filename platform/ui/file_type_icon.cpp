/*
 * Maps a file name to a themed icon through its MIME type and keeps the result in a table keyed by
 * lower-case extension, so "A.PDF" and "b.pdf" share one entry.
 */
#include "platform/ui/file_type_icon.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>

namespace zora {

QIcon FileTypeIcon(const QString& name) {
    static QHash<QString, QIcon> byExtension; // main thread only, as every icon
    const QString extension = QFileInfo(name).suffix().toLower();
    if (const auto known = byExtension.constFind(extension); known != byExtension.constEnd()) return *known;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    // A theme may lack the exact icon, so the type's generic one and then the platform's plain
    // file icon follow.
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    if (icon.isNull()) icon = QFileIconProvider().icon(QFileIconProvider::File);
    byExtension.insert(extension, icon);
    return icon;
}

} // namespace zora

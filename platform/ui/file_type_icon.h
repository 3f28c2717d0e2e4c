#pragma once
// The icon of a file's type, as the desktop shows it, by its name's extension.

#include <QIcon>
#include <QString>

namespace zora {

QIcon FileTypeIcon(const QString& name);

} // namespace zora

#pragma once
// The icon of a file's type, as the desktop shows it, by its name's extension.
#include <QIcon>
#include <QString>

namespace zora {

// Found by the name alone (the file need not exist). Each extension is looked
// up once, letter case ignored; later calls give the same icon. Main thread.
QIcon FileTypeIcon(const QString& name);

} // namespace zora

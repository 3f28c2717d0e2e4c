#include "compose/ui/viewer_window.h"

namespace zora {

TZViewer* ZViewer = nullptr;

TZViewer::TZViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZViewer"));
    setWindowTitle(QStringLiteral("Viewer"));
}

} // namespace zora

#include "compose/ui/compose_window.h"

namespace zora {

TZEditor* ZEditor = nullptr;

TZEditor::TZEditor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ZEditor"));
    setWindowTitle(QStringLiteral("New mail"));
}

} // namespace zora

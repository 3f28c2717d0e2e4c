#include "mainwindow/ui/message_source_window.h"

namespace zora {

TForm23* Form23 = nullptr;

TForm23::TForm23(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form23"));
    setWindowTitle(QStringLiteral("Sourcecode"));
}

} // namespace zora

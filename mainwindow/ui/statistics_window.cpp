#include "mainwindow/ui/statistics_window.h"

namespace zora {

TForm16* Form16 = nullptr;

TForm16::TForm16(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Stats"));
}

} // namespace zora

#include "mainwindow/ui/form1.h"

namespace zora {

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Zora-Mail"));
    resize(900, 600);
}

} // namespace zora

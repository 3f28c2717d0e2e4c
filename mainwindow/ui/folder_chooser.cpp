#include "mainwindow/ui/folder_chooser.h"

namespace zora {

TForm8* Form8 = nullptr;

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Folder"));
}

} // namespace zora

/*
 * Builds the dialog titled "Folder"; the global pointer to it starts null.
 */
#include "mainwindow/ui/form8.h"

namespace zora {

TForm8* Form8 = nullptr;

TForm8::TForm8(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Folder"));
}

} // namespace zora

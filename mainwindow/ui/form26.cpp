/*
 * Builds the dialog titled "Log"; the global pointer to it starts null.
 */
#include "mainwindow/ui/form26.h"

namespace zora {

TForm26* Form26 = nullptr;

TForm26::TForm26(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form26"));
    setWindowTitle(QStringLiteral("Log"));
}

} // namespace zora

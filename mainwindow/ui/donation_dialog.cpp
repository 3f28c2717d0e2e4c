#include "mainwindow/ui/donation_dialog.h"

namespace zora {

TForm14* Form14 = nullptr;

TForm14::TForm14(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form14"));
    setWindowTitle(QStringLiteral("Donation"));
}

} // namespace zora

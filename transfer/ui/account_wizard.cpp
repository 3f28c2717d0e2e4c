#include "transfer/ui/account_wizard.h"

namespace zora {

TForm29* Form29 = nullptr;

TForm29::TForm29(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form29"));
    setWindowTitle(QStringLiteral("Account-Wizard"));
}

} // namespace zora

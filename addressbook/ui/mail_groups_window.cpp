#include "addressbook/ui/mail_groups_window.h"

namespace zora {

TForm12* Form12 = nullptr;

TForm12::TForm12(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Mail-groups"));
}

} // namespace zora

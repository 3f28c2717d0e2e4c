#include "addressbook/ui/contacts_window.h"

namespace zora {

TForm5* Form5 = nullptr;

TForm5::TForm5(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("Contacts"));
}

} // namespace zora

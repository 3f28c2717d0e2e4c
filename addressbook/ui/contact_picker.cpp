#include "addressbook/ui/contact_picker.h"

namespace zora {

TForm4* Form4 = nullptr;

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("Contacts"));
}

} // namespace zora

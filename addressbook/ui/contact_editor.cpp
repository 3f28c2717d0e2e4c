#include "addressbook/ui/contact_editor.h"

namespace zora {

TForm22* Form22 = nullptr;

TForm22::TForm22(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form22"));
    setWindowTitle(QStringLiteral("Contacts"));
}

} // namespace zora

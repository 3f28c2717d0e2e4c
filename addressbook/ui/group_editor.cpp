#include "addressbook/ui/group_editor.h"

namespace zora {

TForm11* Form11 = nullptr;

TForm11::TForm11(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form11"));
    setWindowTitle(QStringLiteral("Add group"));
}

} // namespace zora

/*
 * Creates a password dialog with an object name and title, without controls.
 */
#include "transfer/ui/form6.h"

namespace zora {

TForm6* Form6 = nullptr;

TForm6::TForm6(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form6"));
    setWindowTitle(QStringLiteral("Password"));
}

} // namespace zora

/*
 * Builds a dialog that sets just its object name and title.
 */
#include "calendar/ui/form20.h"

namespace zora {

TForm20* Form20 = nullptr;

TForm20::TForm20(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(QStringLiteral("Calendar"));
}

} // namespace zora

#include "calendar/ui/entry_editor.h"

namespace zora {

TForm19* Form19 = nullptr;

TForm19::TForm19(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(QStringLiteral("Calendar"));
}

} // namespace zora

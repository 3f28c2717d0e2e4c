#include "calendar/ui/calendar_window.h"

namespace zora {

TForm18* Form18 = nullptr;

TForm18::TForm18(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form18"));
    setWindowTitle(QStringLiteral("Calendar"));
}

} // namespace zora

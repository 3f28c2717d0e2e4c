#include "calendar/ui/due_reminders.h"

namespace zora {

TForm27* Form27 = nullptr;

TForm27::TForm27(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form27"));
    setWindowTitle(QStringLiteral("Calendar"));
}

} // namespace zora

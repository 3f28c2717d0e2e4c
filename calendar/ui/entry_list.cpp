#include "calendar/ui/entry_list.h"

namespace zora {

TForm20* Form20 = nullptr;

TForm20::TForm20(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form20"));
    setWindowTitle(QStringLiteral("Calendar"));
}

} // namespace zora

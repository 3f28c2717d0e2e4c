#include "store/ui/move_to_picker.h"

namespace zora {

TForm9* Form9 = nullptr;

TForm9::TForm9(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Move to"));
}

} // namespace zora

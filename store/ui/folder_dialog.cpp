#include "store/ui/folder_dialog.h"

namespace zora {

TForm7* Form7 = nullptr;

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("Folder"));
}

} // namespace zora

#include "filters/ui/filter_list_window.h"

namespace zora {

TForm15* Form15 = nullptr;

TForm15::TForm15(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Filter"));
}

} // namespace zora

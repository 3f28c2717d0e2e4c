#include "filters/ui/filter_rule_editor.h"

namespace zora {

TForm24* Form24 = nullptr;

TForm24::TForm24(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form24"));
    setWindowTitle(QStringLiteral("Filter"));
}

} // namespace zora

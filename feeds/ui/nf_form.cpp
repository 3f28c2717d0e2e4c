#include "feeds/ui/nf_form.h"

namespace zora {

TNFForm* NFForm = nullptr;

TNFForm::TNFForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NFForm"));
    setWindowTitle(QStringLiteral("News feeds"));
}

} // namespace zora

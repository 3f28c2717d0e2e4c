#include "compose/ui/document_properties.h"

namespace zora {

TForm25* Form25 = nullptr;

TForm25::TForm25(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form25"));
    setWindowTitle(QStringLiteral("Document properties"));
}

} // namespace zora

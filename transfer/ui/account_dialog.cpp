#include "transfer/ui/account_dialog.h"

namespace zora {

TForm28* Form28 = nullptr;

TForm28::TForm28(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form28"));
    setWindowTitle(QStringLiteral("Accounts"));
}

} // namespace zora

#include "transfer/ui/send_report.h"

namespace zora {

TForm17* Form17 = nullptr;

TForm17::TForm17(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Send-report"));
}

} // namespace zora

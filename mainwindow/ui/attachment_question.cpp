#include "mainwindow/ui/attachment_question.h"

namespace zora {

TForm13* Form13 = nullptr;

TForm13::TForm13(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form13"));
    setWindowTitle(QStringLiteral("Attachment"));
}

} // namespace zora

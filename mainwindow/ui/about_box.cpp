#include "mainwindow/ui/about_box.h"

#include "core/version_check.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

TInfoForm* InfoForm = nullptr;

TInfoForm::TInfoForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("InfoForm"));
    setWindowTitle(QStringLiteral("Info"));
    resize(309, 466);
    Label5 = new QLabel(
        QStringLiteral("Zora-Mail ") +
            QString::fromLatin1(kProgramVersion.data(), static_cast<qsizetype>(kProgramVersion.size())),
        this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setAlignment(Qt::AlignCenter);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label5, 1);
    layout->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace zora

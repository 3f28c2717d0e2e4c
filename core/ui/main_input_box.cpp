/*
 * Builds the dialog at fixed positions and reports its outcome through InputCancelled, which OK
 * clears and Cancel or Escape sets. The title bar's close button leaves the flag as the caller set
 * it, so callers set it to true before each showing.
 */
#include "core/ui/main_input_box.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zora {

// Null until a box is assigned, so users test it first, as AskPasswordAndCheck does.
TForm30* Form30 = nullptr;

TForm30::TForm30(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form30"));
    setWindowTitle(QStringLiteral("Form30"));
    resize(349, 166);
    TntLabel1 = new QLabel(this);
    TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
    TntLabel1->setGeometry(16, 16, 310, 20);
    TntEdit1 = new QLineEdit(this);
    TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
    TntEdit1->setGeometry(16, 44, 310, 24);
    TntBitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    TntBitBtn1->setObjectName(QStringLiteral("TntBitBtn1"));
    TntBitBtn1->setDefault(true);
    TntBitBtn1->setGeometry(96, 96, 100, 28);
    TntButton1 = new QPushButton(QStringLiteral("Cancel"), this);
    TntButton1->setObjectName(QStringLiteral("TntButton1"));
    TntButton1->setGeometry(210, 96, 100, 28);
    connect(TntBitBtn1, &QPushButton::clicked, this, [this] {
        InputCancelled = false;
        accept();
    });
    connect(TntButton1, &QPushButton::clicked, this, [this] {
        InputCancelled = true;
        reject();
    });
}

void TForm30::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    TntEdit1->setFocus();
    // Fits the width to the field plus a margin of 30. With the geometry set above, right() is 16
    // + 310 - 1 = 325, so the window becomes 356 wide.
    resize(TntEdit1->geometry().right() + 1 + 30, height());
}

void TForm30::keyPressEvent(QKeyEvent* event) {
    // Set before the base class handles Escape, which closes the dialog.
    if (event->key() == Qt::Key_Escape) InputCancelled = true;
    QDialog::keyPressEvent(event);
}

} // namespace zora

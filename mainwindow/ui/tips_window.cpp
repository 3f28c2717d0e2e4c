/*
 * Shows tips in random order and keeps the choice whether they appear at start. Each tip shown is
 * deleted from the shared TipTexts, so the list shrinks until a click finds it empty and clears
 * the text. The check box changes the current settings at once, while the close button has them
 * saved.
 */
#include "mainwindow/ui/tips_window.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTextEdit>
#include <QVBoxLayout>

namespace zora {

TForm21* Form21 = nullptr;

TForm21::TForm21(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form21"));
    setWindowTitle(QStringLiteral("Zora-Mail tips"));
    resize(376, 274);
    Memo1 = new QTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    QFont big = Memo1->font();
    big.setPixelSize(16);
    Memo1->setFont(big);
    Memo1->setPlainText(QStringLiteral("Welcome to Zora-Mail!"));
    BitBtn2 = new QPushButton(QStringLiteral("Next tip"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1 = new QPushButton(QStringLiteral("Close"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    CheckBox1 = new QCheckBox(QStringLiteral("Show again?"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    // Set before the toggled signal is connected, so building the window does not write to the
    // settings.
    CheckBox1->setChecked(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    buttons->addWidget(BitBtn1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Memo1, 1);
    layout->addLayout(buttons);

    connect(BitBtn2, &QPushButton::clicked, this, &TForm21::BitBtn2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm21::BitBtn1Click);
    connect(CheckBox1, &QCheckBox::toggled, this,
            [](bool on) { ChangeSettings([on](Settings& s) { s.ShowTipsAtStart = on; }); });
}

void TForm21::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // setChecked would emit toggled and write the value just read back into the settings; the
    // blocker holds the signal until the function ends.
    const QSignalBlocker quiet(CheckBox1);
    CheckBox1->setChecked(CurrentSettings()->ShowTipsAtStart);
}

void TForm21::BitBtn2Click() {
    const std::size_t count = TipTexts.Count();
    if (count == 0) {
        Memo1->clear();
        return;
    }
    // The upper bound is excluded: with 3 tips left the index is 0, 1 or 2. A count of 0 has to be
    // ruled out before this.
    const auto i = static_cast<std::size_t>(QRandomGenerator::global()->bounded(static_cast<quint64>(count)));
    Memo1->setPlainText(QString::fromStdString(TipTexts[i]));
    // Deleted only after its text was copied into the window, as the indexes behind it shift down
    // by one.
    TipTexts.Delete(i);
}

void TForm21::BitBtn1Click() {
    // Closing the window in another way skips this save, but a changed check box is already in the
    // current settings.
    SaveSettingsOrShowError();
    accept();
}

// The tips window does not close on Escape.
void TForm21::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handler rejects the dialog on Escape, so the key must not reach it; all other
    // keys do.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

} // namespace zora

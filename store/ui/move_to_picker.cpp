/*
 * Lets the user pick or type a folder and hands its path back to the caller of ChooseFolder. That
 * call refills the box and runs the dialog; the OK button ends it as accepted only after the typed
 * text was found in the folder settings.
 */
#include "store/ui/move_to_picker.h"

#include "core/language_texts.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "store/folder_settings.h"
#include "store/ui/folder_list.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace zora {

TForm9* Form9 = nullptr;

TForm9::TForm9(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form9"));
    setWindowTitle(QStringLiteral("Move to"));
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(260);
    BitBtn1 = Named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn1->setDefault(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->addWidget(ComboBox1, 1);
    row->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm9::BitBtn1Click);
}

void TForm9::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    ComboBox1->setFocus();
}

void TForm9::BitBtn1Click() {
    // The box is editable, so its text can be anything; returning without accept keeps the dialog
    // open for another try.
    if (FindFolderSettings(ComboBox1->currentText().toStdString()) < 0) {
        Modal().Message(this, QString::fromStdString(InfoCaption), QString::fromStdString(LanguageTexts[707]),
                        MessageKind::Information);
        return;
    }
    accept();
}

std::string TForm9::ChooseFolder() {
    ComboBox1->clear();
    ComboBox1->addItems(FillFolderList());
    if (ComboBox1->count() > 0) ComboBox1->setCurrentIndex(0);
    // An empty result stands for a cancel, so callers have to test for it before using the path.
    if (Modal().Exec(*this) != QDialog::Accepted) return {};
    return ComboBox1->currentText().toStdString();
}

} // namespace zora

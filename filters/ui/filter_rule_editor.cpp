/*
 * Moves one filter rule between its stored fields and six combo boxes. The position of an item in
 * the kind, condition and action boxes is the rule's code, so the items must be filled in code
 * order. The chosen condition and action decide what the two value boxes offer, and filling those
 * boxes wipes their text, so stored values are written last. Whoever opens the dialog sets
 * EditRuleIndex first, and saving passes it on with the fields, refills the list and closes.
 */
#include "filters/ui/filter_rule_editor.h"

#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/language_texts.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/user_templates.h"
#include "filters/rule_editing.h"
#include "filters/rule_texts.h"
#include "filters/ui/filter_list_window.h"
#include "store/ui/folder_list.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace zora {

TForm24* Form24 = nullptr;
long EditRuleIndex = -1;

namespace {

// These two are positions in LanguageTexts, read at the time of use so that a changed language
// takes effect.
constexpr std::size_t kAllAccountsText = 719;
constexpr std::size_t kChooseActionText = 618;
constexpr int kComboMargin = 50;

QComboBox* Combo(const char* name, bool editable, QWidget* parent) {
    auto* box = Named(new QComboBox(parent), name);
    box->setEditable(editable);
    return box;
}

// Item n gets the text of code n, so an index can be stored as a code. Clearing drops the choice,
// which is why it is saved and set again. On the first fill it is -1, and setting that undoes the
// box's own choice of its first item.
void FillTexts(QComboBox& box, int count, void (*text)(int, std::string&)) {
    const int chosen = box.currentIndex();
    box.clear();
    for (int code = 0; code < count; ++code) {
        std::string item;
        text(code, item);
        box.addItem(QString::fromStdString(item));
    }
    box.setCurrentIndex(chosen);
}

void FillPriorities(QComboBox& box) {
    box.clear();
    for (int p = 1; p <= 5; ++p)
        box.addItem(QString::number(p));
}

// Clearing an editable box also empties its text, so the dash has to be written afterwards.
void SetNoValue(QComboBox& box) {
    box.clear();
    box.setEditText(QStringLiteral("-"));
}

// Chooses the first folder, or nothing when there are no folders.
void FillFolders(QComboBox& box) {
    box.clear();
    box.addItems(FillFolderList());
    box.setCurrentIndex(box.count() > 0 ? 0 : -1);
}

} // namespace

TForm24::TForm24(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form24"));
    setWindowTitle(QStringLiteral("Filter"));
    ComboBox5 = Combo("ComboBox5", false, this);
    ComboBox6 = Combo("ComboBox6", true, this);
    ComboBox1 = Combo("ComboBox1", false, this);
    ComboBox4 = Combo("ComboBox4", true, this);
    ComboBox2 = Combo("ComboBox2", false, this);
    ComboBox3 = Combo("ComboBox3", true, this);
    BitBtn1 = Named(new QPushButton(QStringLiteral("Save"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(QStringLiteral("Close"), this), "BitBtn2");
    BitBtn1->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(Named(new QLabel(QStringLiteral("Settings:"), this), "Label3"), 0, 0);
    layout->addWidget(ComboBox5, 1, 0, 1, 2);
    layout->addWidget(ComboBox6, 2, 0, 1, 2);
    layout->addWidget(Named(new QLabel(QStringLiteral("Action:"), this), "Label1"), 3, 0);
    layout->addWidget(ComboBox1, 4, 0, 1, 2);
    layout->addWidget(ComboBox4, 5, 0, 1, 2);
    layout->addWidget(Named(new QLabel(QStringLiteral("Do:"), this), "Label2"), 6, 0);
    layout->addWidget(ComboBox2, 7, 0, 1, 2);
    layout->addWidget(ComboBox3, 8, 0, 1, 2);
    layout->addWidget(BitBtn1, 9, 0);
    layout->addWidget(BitBtn2, 9, 1);

    // This entry has to stay at position 0: ShowRule, Fields and NewRuleForSender take that
    // position to mean every account.
    ComboBox6->addItem(QString::fromStdString(LanguageTexts[kAllAccountsText]));
    FillLanguageTexts();
    resize(420, sizeHint().height());
    // The activated signal comes from the user's choice only. Code that sets an index itself must
    // call the change method when the value box has to follow.
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::activated, this, [this] { ComboBox2Change(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TForm24::FillLanguageTexts() {
    FillTexts(*ComboBox5, kRuleKindCount, FilterRuleKindText);
    FillTexts(*ComboBox1, kRuleConditionCount, FilterFieldText);
    FillTexts(*ComboBox2, kRuleActionCount, FilterDoActionText);
    if (ComboBox6->count() > 0)
        ComboBox6->setItemText(0, QString::fromStdString(LanguageTexts[kAllAccountsText]));
}

void TForm24::ShowRule(long start) {
    // Read before any box is touched, so an exception here leaves the editor as it was.
    const RuleFields fields = RuleFieldsAt(start);
    // A code beyond the known ones shows as no choice.
    ComboBox5->setCurrentIndex(fields.Kind < kRuleKindCount ? fields.Kind : -1);
    if (fields.AccountIndex == 0)
        ComboBox6->setCurrentIndex(0);
    else
        ComboBox6->setEditText(QString::fromStdString(fields.Account));
    ComboBox1->setCurrentIndex(fields.Condition < kRuleConditionCount ? fields.Condition : -1);
    ComboBox2->setCurrentIndex(fields.Action < kRuleActionCount ? fields.Action : -1);
    // Both value boxes are refilled before their stored texts are set. In the other order a rule
    // with action 1 would lose its folder to the first one in the list.
    ComboBox1Change();
    ComboBox2Change();
    ComboBox4->setEditText(QString::fromStdString(fields.Value));
    ComboBox3->setEditText(QString::fromStdString(fields.Parameter));
    Modal().Exec(*this);
}

RuleFields TForm24::Fields() const {
    RuleFields fields;
    fields.Kind = ComboBox5->currentIndex();
    const QString account = ComboBox6->currentText();
    // Compares texts, not indexes, because the box is editable: typing the entry's exact text also
    // means every account.
    if (ComboBox6->count() > 0 && account == ComboBox6->itemText(0))
        fields.AccountIndex = 0;
    else
        fields.Account = account.toStdString();
    fields.Condition = ComboBox1->currentIndex();
    fields.Value = ComboBox4->currentText().toStdString();
    fields.Action = ComboBox2->currentIndex();
    fields.Parameter = ComboBox3->currentText().toStdString();
    return fields;
}

// Conditions 0 to 4 take free text, so what stands in the value box is left alone. Condition 5
// offers folders and 15 the priorities 1 to 5, while 6 to 14, 16 and 17 take no value and get a
// dash.
void TForm24::ComboBox1Change() {
    const int condition = ComboBox1->currentIndex();
    if (condition == 5)
        FillFolders(*ComboBox4);
    else if ((condition >= 6 && condition <= 14) || condition == 16 || condition == 17)
        SetNoValue(*ComboBox4);
    else if (condition == 15)
        FillPriorities(*ComboBox4);
}

// Refills the parameter box for the chosen action: template names for 0, folders for 1, priorities
// for 14 and a dash for the others. Without an action the box shows a prompt to choose one.
void TForm24::ComboBox2Change() {
    const int action = ComboBox2->currentIndex();
    if (action < 0) {
        ComboBox3->clear();
        ComboBox3->setEditText(QString::fromStdString(LanguageTexts[kChooseActionText]));
    } else if (action == 0) {
        ComboBox3->clear();
        for (const std::string& name : UserTemplateNames(TemplateList))
            ComboBox3->addItem(QString::fromStdString(name));
        ComboBox3->setCurrentIndex(ComboBox3->count() > 0 ? 0 : -1);
    } else if (action == 1) {
        FillFolders(*ComboBox3);
    } else if (action == 14) {
        FillPriorities(*ComboBox3);
    } else {
        SetNoValue(*ComboBox3);
    }
}

void TForm24::BitBtn1Click() {
    const RuleFields fields = Fields();
    // A rule with a field missing would be lost on closing: the user is told
    // which one and the dialog stays.
    if (const std::string missing = MissingRuleField(fields); !missing.empty()) {
        ShowMessage(QStringLiteral("Please fill in: %1").arg(QString::fromStdString(missing)));
        return;
    }
    try {
        StoreRule(EditRuleIndex, fields);
    } catch (const FileError& e) {
        ShowErrorMessage(QString::fromStdString(e.what()));
        // The dialog stays open with its entries when the file could not be written.
        return;
    }
    if (Form15) Form15->LoadFilterRules();
    accept();
}

void TForm24::BitBtn2Click() {
    reject();
}

void NewRuleForSender(const std::string& from) {
    if (!Form15 || !Form24) return;
    Form15->LoadFilterRules();
    Form15->show();
    // Set before the editor opens, so that saving adds a rule and does not replace the one opened
    // last.
    EditRuleIndex = -1;
    Form24->ComboBox5->setCurrentIndex(1);
    Form24->ComboBox6->setCurrentIndex(0);
    Form24->ComboBox1->setCurrentIndex(0);
    Form24->ComboBox4->setEditText(QString::fromStdString(ExtractAddress(from)));
    // The action chosen last is kept, so only its parameter is reset. Condition 0 needs no such
    // call, since it takes free text.
    Form24->ComboBox2Change();
    Modal().Exec(*Form24);
}

void TForm24::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // At the starting width of 420 each box becomes 370 wide. The lower bound keeps a dialog
    // narrower than the margin from giving a negative width.
    for (QComboBox* box : {ComboBox5, ComboBox6, ComboBox1, ComboBox4, ComboBox2, ComboBox3})
        box->setFixedWidth(std::max(0, width() - kComboMargin));
}

} // namespace zora

/*
 * Shows the stored filter rules as rows and passes an action on the selected row to the rule
 * functions or to the editor. A row is tied to its rule only by the number in its first column,
 * which is turned back into the rule's first line when the action runs. Deleting and moving share
 * one path that changes the rules, reports a failed save and fills the list again. EditRuleIndex
 * tells the editor which rule a save replaces, so it is set before the editor opens.
 */
#include "filters/ui/filter_list_window.h"

#include "core/errors.h"
#include "core/ui/header_sorting.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "filters/rule_editing.h"
#include "filters/ui/filter_rule_editor.h"

#include <stdexcept>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

// The constructor does not set this pointer, and the rule editor tests it for null before use.
TForm15* Form15 = nullptr;

namespace {

struct Column {
    const char* caption;
    int width;
};
// The order must match the texts array in LoadFilterRules, which fills the cells by position. The
// widths add up to 835, against a window 860 wide.
constexpr Column kColumns[] = {{"Nr", 35},      {"Type", 150}, {"Account", 150}, {"Action", 100},
                               {"Reason", 150}, {"Do", 100},   {"Action", 150}};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TForm15::TForm15(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form15"));
    setWindowTitle(QStringLiteral("Filter"));
    ListView1 = Named(new QTreeWidget(this), "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // SelectedRuleStart reads the rule's number back from its cell, so the user must not be able
    // to edit it.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    QStringList captions;
    for (const Column& column : kColumns)
        captions << QString::fromLatin1(column.caption);
    ListView1->setHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i)
        ListView1->setColumnWidth(i, kColumns[i].width);
    // Header sections send no click signal unless they are clickable.
    ListView1->header()->setSectionsClickable(true);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Named(PopupMenu1->addAction(QStringLiteral("Open"), this, [this] { Open1Click(); }), "Open1");
    Named(PopupMenu1->addAction(QStringLiteral("Delete"), this, [this] { Lschen1Click(); }), "Lschen1");
    Named(PopupMenu1->addAction(QStringLiteral("Up"), this, [this] { Up1Click(); }), "Up1");
    Named(PopupMenu1->addAction(QStringLiteral("Down"), this, [this] { Down1Click(); }), "Down1");

    BitBtn1 = Named(new QPushButton(QStringLiteral("Set new action"), this), "BitBtn1");
    BitBtn2 = Named(new QPushButton(QStringLiteral("Close"), this), "BitBtn2");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addStretch();
    buttons->addWidget(BitBtn2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    layout->addLayout(buttons);
    resize(860, 400);
    // A refill keeps the rules' file order; only a header click sorts.
    Sorting = new HeaderSorting(ListView1);

    // The position arrives in viewport coordinates, so the viewport and not the list has to map it
    // to the screen.
    connect(ListView1, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Open1Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
}

void TForm15::LoadFilterRules() {
    // Clearing deletes the row items, so the selection is gone after a refill and no item pointer
    // may be kept across it.
    ListView1->clear();
    for (const RuleRow& row : FilterRuleRows()) {
        auto* item = new SortedRow(ListView1);
        const std::string* texts[] = {&row.Nr,    &row.Kind,   &row.Account,  &row.Condition,
                                      &row.Value, &row.Action, &row.Parameter};
        for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
            item->setText(i, Text(*texts[i]));
    }
}

// Uses the number shown in the row, not the row's position, because sorting moves rows: a row
// numbered 7 that is sorted to the top still gives RuleStart(7).
long TForm15::SelectedRuleStart() const {
    const QList<QTreeWidgetItem*> selected = ListView1->selectedItems();
    if (selected.size() != 1) return -1;
    bool ok = false;
    const long nr = selected.front()->text(0).toLong(&ok);
    return ok ? RuleStart(nr) : -1;
}

template <typename Change>
void TForm15::ChangeRules(Change change) {
    const long start = SelectedRuleStart();
    if (start < 0) return;
    // A deletion or move can shift the lines, so a remembered start might then belong to another
    // rule.
    EditRuleIndex = -1;
    try {
        change(start);
    } catch (const FileError& e) {
        ShowErrorMessage(Text(e.what()));
    }
    // Runs after a failed save too, so that the rows show what the rules hold now.
    LoadFilterRules();
}

void TForm15::Open1Click() {
    const long start = SelectedRuleStart();
    if (start < 0 || !Form24) return;
    EditRuleIndex = start;
    try {
        Form24->ShowRule(start);
    } catch (const std::invalid_argument& e) {
        ShowErrorMessage(Text(e.what()));
    }
}

void TForm15::Lschen1Click() {
    ChangeRules(DeleteRule);
}

void TForm15::Up1Click() {
    ChangeRules(MoveRuleLater);
}

void TForm15::Down1Click() {
    ChangeRules(MoveRuleEarlier);
}

void TForm15::BitBtn1Click() {
    if (!Form24) return;
    EditRuleIndex = -1;
    Modal().Exec(*Form24);
}

void TForm15::BitBtn2Click() {
    reject();
}

void TForm15::ListView1ColumnClick(int column) {
    Sorting->ColumnClick(column);
}

void TForm15::keyPressEvent(QKeyEvent* event) {
    // With the focus elsewhere the key goes to the dialog as usual. As in the menu, nothing is
    // deleted unless exactly one row is selected.
    if (event->key() == Qt::Key_Delete && ListView1->hasFocus()) {
        Lschen1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace zora

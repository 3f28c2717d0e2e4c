/*
 * Shows MailGroupList as a sortable table and lets the user add, edit, delete or pick a group.
 * Each row stores its group's position in the list, so the handlers find the right group however
 * the rows are sorted. A change goes into MailGroupList first, then Save writes the list and
 * rebuilds the rows, which renews the stored positions. Adding and editing both go through the
 * shared editor window Form11, which has to exist by then.
 */
#include "addressbook/ui/mail_groups_window.h"

#include "addressbook/ui/group_editor.h"
#include "core/ui/header_sorting.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm12* Form12 = nullptr;

namespace {

// Column 0 of each row keeps the group's position in MailGroupList under this role.
constexpr int kIndexRole = Qt::UserRole;

} // namespace

TForm12::TForm12(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Mail-groups"));
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    ListView1 = Named(new QTreeWidget(this), "ListView1");
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("To:"), QStringLiteral("CC:"), QStringLiteral("BCC:")});
    ListView1->setColumnWidth(0, 100);
    ListView1->setColumnWidth(1, 200);
    Sorting = new HeaderSorting(ListView1);
    layout->addWidget(ListView1, 1);
    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    Edit1 = Named(PopupMenu1->addAction(QStringLiteral("Edit")), "Edit1");
    Delete1 = Named(PopupMenu1->addAction(QStringLiteral("Delete")), "Delete1");
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives its point in viewport coordinates, so the viewport does the mapping;
    // mapping through the tree itself would shift the menu by the header's height.
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(at)); });
    auto* buttons = new QHBoxLayout;
    Button1 = Named(new QPushButton(QStringLiteral("Add"), this), "Button1");
    Button3 = Named(new QPushButton(QStringLiteral("Edit"), this), "Button3");
    Button2 = Named(new QPushButton(QStringLiteral("Delete"), this), "Button2");
    BitBtn1 = Named(new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    for (QPushButton* b : {Button1, Button3, Button2}) {
        // Push buttons in a dialog react to Enter by default. Switching that off here leaves Enter
        // to the OK button.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TForm12::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm12::Button3Click);
    connect(Edit1, &QAction::triggered, this, &TForm12::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TForm12::Button2Click);
    connect(Delete1, &QAction::triggered, this, &TForm12::Button2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// Clearing the tree also drops the selection, so after a rebuild SelectedIndex finds nothing until
// a row is chosen again.
void TForm12::ShowGroups() {
    ListView1->clear();
    for (std::size_t i = 0; i < MailGroupList.size(); ++i) {
        const MailGroup& g = MailGroupList[i];
        auto* row = new SortedRow(ListView1);
        row->setText(0, QString::fromStdString(g.Name));
        row->setText(1, QString::fromStdString(g.To));
        row->setText(2, QString::fromStdString(g.Cc));
        row->setText(3, QString::fromStdString(g.Bcc));
        row->setData(0, kIndexRole, static_cast<qulonglong>(i));
    }
    Sorting->Sort();
}

std::optional<std::size_t> TForm12::SelectedIndex() const {
    const QTreeWidgetItem* row = ListView1->currentItem();
    // Qt keeps the current row apart from the selection: a row can be current without being
    // selected, and then it does not count.
    if (row == nullptr || !row->isSelected()) return std::nullopt;
    const auto index = row->data(0, kIndexRole).value<qulonglong>();
    // The position dates from the last ShowGroups, so it is checked against the list's present
    // size before use.
    if (index >= MailGroupList.size()) return std::nullopt;
    return index;
}

std::optional<MailGroup> TForm12::SelectedGroup() const {
    const std::optional<std::size_t> index = SelectedIndex();
    if (!index) return std::nullopt;
    return MailGroupList[*index];
}

// The rows are rebuilt after a failed save as well, because MailGroupList has already changed and
// the old rows would carry outdated positions.
void TForm12::Save() {
    try {
        SaveGroups();
    } catch (const std::exception& e) {
        Modal().Message(this, windowTitle(), QString::fromStdString(e.what()), MessageKind::Error);
    }
    ShowGroups();
}

void TForm12::Button1Click() {
    // The editor is shared with Button3Click, so an empty group is loaded before each add.
    Form11->ShowGroup({});
    if (Modal().Exec(*Form11) != QDialog::Accepted) return;
    MailGroupList.push_back(Form11->EditedGroup());
    Save();
}

void TForm12::Button3Click() {
    const std::optional<std::size_t> selected = SelectedIndex();
    if (!selected) return;
    const std::size_t index = *selected;
    Form11->ShowGroup(MailGroupList[index]);
    // The group stays where it is until its edit is added.
    if (Modal().Exec(*Form11) != QDialog::Accepted) return;
    // The edited group moves to the end of the list: editing B in A, B, C leaves A, C, B. A
    // cancelled edit returns before this point and changes nothing.
    MailGroupList.erase(MailGroupList.begin() + static_cast<std::ptrdiff_t>(index));
    MailGroupList.push_back(Form11->EditedGroup());
    Save();
}

// Deletes at once, without a question; with no row selected it does nothing.
void TForm12::Button2Click() {
    const std::optional<std::size_t> selected = SelectedIndex();
    if (!selected) return;
    const std::size_t index = *selected;
    MailGroupList.erase(MailGroupList.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
}

std::optional<MailGroup> PickMailGroup() {
    // Qt applies a change of modality only when a window is next shown, so an open window is
    // hidden before it runs modally.
    Form12->hide();
    Form12->ShowGroups();
    // The dialog's result is not looked at. Closing it in whatever way returns the selected group,
    // and the caller gets an empty result only when no valid row is selected.
    Modal().Exec(*Form12);
    return Form12->SelectedGroup();
}

} // namespace zora

#pragma once
// The mail-groups window (TForm12): the profile's mail groups, added,
// edited and deleted, and chosen from a compose window.

#include "addressbook/mail_groups.h"

#include <optional>

#include <QDialog>

class QMenu;
class QPushButton;
class QTreeWidget;

namespace zora {

class HeaderSorting;

class TForm12 : public QDialog {
public:
    explicit TForm12(QWidget* parent = nullptr);

    QTreeWidget* ListView1; // Name, To, CC, BCC
    QMenu* PopupMenu1;
    QAction* Edit1;
    QAction* Delete1;
    QPushButton* Button1; // "Add"
    QPushButton* Button3; // "Edit"
    QPushButton* Button2; // "Delete"
    QPushButton* BitBtn1; // "OK"
    HeaderSorting* Sorting;

    // The rows of MailGroupList, sorted as the list is.
    void ShowGroups();
    void Button1Click();
    void Button3Click();
    void Button2Click();

    // The group of the selected row.
    std::optional<MailGroup> SelectedGroup() const;

private:
    // The place in MailGroupList of the selected row.
    std::optional<std::size_t> SelectedIndex() const;
    // Saves the groups; a failure is told and the list stays as it is.
    void Save();
};

extern TForm12* Form12;

// The groups window shown modally; the group selected when it closes.
std::optional<MailGroup> PickMailGroup();

} // namespace zora

// The main window's ways into the address book: the PIM menu's contacts and
// groups, the contact imports of the File menu, a mail's sender made a
// contact, and the contact list below the folder tree, whose entries open a
// new mail.

#include "addressbook/contact_file.h"
#include "addressbook/ui/contact_editor.h"
#include "addressbook/ui/contact_imports.h"
#include "addressbook/ui/contact_lists.h"
#include "addressbook/ui/contacts_window.h"
#include "addressbook/ui/im_contacts.h"
#include "addressbook/ui/mail_groups_window.h"
#include "compose/ui/open_windows.h"
#include "core/ui/named_widgets.h"
#include "mainwindow/ui/main_window.h"
#include "store/store_window.h"

#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace zora {

// File2, PIM1 and ListBox1 must exist before this runs, since the entries are added to them and
// the click handler is connected to the list.
void TForm1::BuildContactCommands() {
    Import1 = Named(new QMenu(QStringLiteral("Import"), this), "Import1");
    File2->addMenu(Import1);
    ImportContacts2 = Named(Import1->addAction(QStringLiteral("Import Contacts-ldi")), "ImportContacts2");
    Importcsv1 = Named(Import1->addAction(QStringLiteral("Import Contacts-csv")), "Importcsv1");
    connect(ImportContacts2, &QAction::triggered, this, [this] { ImportLdifContacts(this); });
    // IMContacts is read when the entry is clicked, not here, so the window may be made after the
    // menu. The same holds for Form5 and Form12 below. The raise after show brings a window that
    // is already open to the front.
    connect(Importcsv1, &QAction::triggered, this, [] {
        IMContacts->show();
        IMContacts->raise();
    });

    Contacts2 = Named(PIM1->addAction(QStringLiteral("Contacts")), "Contacts2");
    Groups2 = Named(PIM1->addAction(QStringLiteral("Groups")), "Groups2");
    connect(Contacts2, &QAction::triggered, this, [] {
        Form5->show();
        Form5->raise();
    });
    connect(Groups2, &QAction::triggered, this, [] {
        Form12->ShowGroups();
        Form12->show();
        Form12->raise();
    });

    MainContactList = ListBox1;
    // The handler below goes through WriteMailTo, so it must be set before a contact can be
    // clicked. The contact's address goes into the second argument, the same place the mailto
    // command fills.
    WriteMailTo = [this](const std::string& to) { OpenNewMailEditor("", to, "", "", "", this); };
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // Starts empty, so a lookup that finds nothing or fails before setting it opens no mail.
        std::string address;
        try {
            ContactMailForListEntry(item->text().toStdString(), address);
        } catch (const std::exception& e) {
            ShowContactFileError(this, e);
        }
        // Cleared after a failed lookup too, so the entry does not stay highlighted.
        ListBox1->clearSelection();
        if (!address.empty()) WriteMailTo(address);
    });
}

void TForm1::Addtocontacts1Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    // Acts on exactly one selected mail; with none or several there is no single sender to take,
    // and nothing happens.
    if (rows.size() == 1) ShowContactEditorForSender(rows.front().From);
}

} // namespace zora

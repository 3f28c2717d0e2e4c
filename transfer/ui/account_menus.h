#pragma once
// The main window's per-account menus: check one account, check it with
// headers first, the tray's and the check button's check menus, the searches
// by an account's address and the IMAP upload targets. The main window makes
// the menus and hands them in; each entry carries its account (or address)
// in its action's data, never only in its caption, where "&" marks a key.

#include <functional>

#include <QMenu>
#include <QPointer>

namespace zora {

struct AccountMenus {
    QPointer<QMenu> Account1;                  // "Account": check this account
    QPointer<QMenu> Accountwithheader1;        // "Account (with header)"
    QPointer<QMenu> SearchMailsfrom1;          // "Search Mails sended from": the addresses
    QPointer<QMenu> SearcheMailsrecievedfrom1; // "Search eMails received from": the addresses
    QPointer<QMenu> CheckMail1;                // the tray's "Check-Mail": check all, then the accounts
    QPointer<QMenu> PopupMenu5;                // the check button's drop-down
    QPointer<QMenu> Uploadonimapserver1;       // "Upload on imap-server": IMAP accounts and their mailboxes
    std::function<void()> Checkall1Click;      // the check-all entry of CheckMail1
    // The mailbox entries of Uploadonimapserver1; the clicked entry is handed in.
    std::function<void(QAction*)> Uploadonimapserver1Click;
};

// Set by the main window as it is built; a menu left out (or gone with its
// window) is not filled.
extern AccountMenus MainAccountMenus;

// Empties and refills every menu from the account list. The data of an
// entry: the account name (check menus), the address (search menus), or the
// account name and the mailbox (upload entries, a QStringList). Throws
// AccountFileError for a damaged account list, the menus then empty.
void RebuildAccountMenus();

} // namespace zora

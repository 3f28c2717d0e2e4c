/*
 * Rebuilds the menus that list accounts, from scratch on each call. The menus and click handlers
 * come from MainAccountMenus, which has to be filled in beforehand; null menus are skipped and
 * empty handlers are left unconnected. Each account entry carries its unescaped name or address as
 * data, so a handler need not read the caption.
 */
#include "transfer/ui/account_menus.h"

#include "core/language_texts.h"
#include "transfer/account_menu_lists.h"

#include <QMenu>

namespace zora {

AccountMenus MainAccountMenus;

namespace {

constexpr std::size_t kCheckAllText = 295;

// A caption shows the text as it is: a single "&" would mark a key.
QString Caption(const std::string& text) {
    // "R&D" becomes "R&&D", which the menu displays as "R&D".
    return QString::fromStdString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QAction* AddEntry(QMenu* menu, const std::string& text, const QVariant& data) {
    // Lets the caller add to all menus without testing each; the result is then null.
    if (menu == nullptr) return nullptr;
    QAction* entry = menu->addAction(Caption(text));
    entry->setData(data);
    return entry;
}

} // namespace

void RebuildAccountMenus() {
    AccountMenus& m = MainAccountMenus;
    for (QMenu* menu : {m.Account1, m.Accountwithheader1, m.SearchMailsfrom1, m.SearcheMailsrecievedfrom1,
                        m.CheckMail1, m.PopupMenu5, m.Uploadonimapserver1})
        if (menu != nullptr) menu->clear();
    // The account sub-menus are children of their menu, which clear() keeps.
    if (m.Uploadonimapserver1 != nullptr)
        qDeleteAll(m.Uploadonimapserver1->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));

    if (m.CheckMail1 != nullptr) {
        QAction* all = m.CheckMail1->addAction(QString::fromStdString(LanguageTexts[kCheckAllText]));
        // The menu is the connection's context, so the connection ends with it. The handler is
        // copied here, and replacing it later takes effect only at the next rebuild.
        if (m.Checkall1Click) QObject::connect(all, &QAction::triggered, m.CheckMail1, m.Checkall1Click);
        m.CheckMail1->addSeparator();
    }

    const AccountMenuLists lists = CollectAccountMenuLists();
    if (m.Uploadonimapserver1 != nullptr)
        for (const ImapUploadTargets& account : lists.ImapAccounts) {
            QMenu* sub = m.Uploadonimapserver1->addMenu(Caption(account.Account));
            for (const std::string& folder : account.Folders) {
                QAction* entry = AddEntry(
                    sub, folder,
                    QStringList{QString::fromStdString(account.Account), QString::fromStdString(folder)});
                if (m.Uploadonimapserver1Click)
                    QObject::connect(entry, &QAction::triggered, sub,
                                     [entry, click = m.Uploadonimapserver1Click] { click(entry); });
            }
        }
    // Names and Addresses run in parallel: index i is the same account in both, and Addresses must
    // be at least as long.
    for (std::size_t i = 0; i < lists.Names.size(); ++i) {
        const QString name = QString::fromStdString(lists.Names[i]);
        const QString address = QString::fromStdString(lists.Addresses[i]);
        AddEntry(m.Account1, lists.Names[i], name);
        AddEntry(m.PopupMenu5, lists.Names[i], name);
        AddEntry(m.SearchMailsfrom1, lists.Addresses[i], address);
        AddEntry(m.SearcheMailsrecievedfrom1, lists.Addresses[i], address);
        AddEntry(m.Accountwithheader1, lists.Names[i], name);
        AddEntry(m.CheckMail1, lists.Names[i], name);
    }
}

} // namespace zora

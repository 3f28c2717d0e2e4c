/*
 * Reads the stored accounts for two uses: sorted names and addresses plus the IMAP folders for the
 * menus, and a short line of count and kinds for failure reports. The first works on the parsed
 * accounts from ReadAllAccounts, the second on the raw lines of AccountList, picking single lines
 * by their offset in each block.
 */
#include "transfer/account_menu_lists.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/string_list.h"
#include "transfer/account_file.h"
#include "transfer/account_form.h"
#include "transfer/account_list.h"

namespace zora {

namespace {

// Lines of a block that the summary reads as they are.
constexpr std::size_t kSavePasswordLine = 12, kAutoCheckLine = 20, kProtocolLine = 22;

std::vector<std::string> Sorted(StringList list) {
    list.Sort();
    return list.Lines();
}

} // namespace

AccountMenuLists CollectAccountMenuLists() {
    AccountMenuLists lists;
    StringList names, addresses;
    for (const TMailAccount& account : ReadAllAccounts()) {
        names.Add(account.Name);
        addresses.Add(account.Address);
        if (account.Protocol == ProtocolImap)
            lists.ImapAccounts.push_back({account.Name, account.ImapFolders});
    }
    lists.Names = Sorted(std::move(names));
    lists.Addresses = Sorted(std::move(addresses));
    return lists;
}

std::string AccountSummary() {
    LockGuard guard(AccountListLock);
    // A reference into the shared list, not a copy, so the guard has to stay until the walk is
    // over.
    const std::vector<std::string>& lines = AccountList.Lines();
    int count = 0;
    bool pop3 = false, imap = false, webDav = false, autoWithoutPassword = false;
    WalkAccountBlocks(lines, [&](const AccountBlock& block) {
        ++count;
        const std::string& protocol = lines[block.Start + kProtocolLine];
        // A flag stays set once raised, so a kind is named once however many accounts have it:
        // protocols 0, 0 and 1 give "3 Pop3 IMAP".
        pop3 = pop3 || protocol == "0";
        imap = imap || protocol == "1";
        webDav = webDav || protocol == "2";
        autoWithoutPassword = autoWithoutPassword || (lines[block.Start + kAutoCheckLine] == "True" &&
                                                      lines[block.Start + kSavePasswordLine] != "True");
        return false;
    });
    std::string summary = std::to_string(count);
    if (pop3) summary += " Pop3";
    if (imap) summary += " IMAP";
    if (webDav) summary += " WebDav";
    if (autoWithoutPassword) summary += " Auto-Checkmail without pwd";
    return summary;
}

} // namespace zora

#pragma once
// What the accounts dialog shows, as plain values: one member per control,
// named as the control, with the rules that tie the controls to an account
// record and to each other. The window (transfer/ui/account_dialog.h) only
// copies these values into its widgets and back. Texts are UTF-8.

#include "store/mail_records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zora {

// The items of both security boxes; the item index is the stored security mode.
inline constexpr const char* kSecurityItems[] = {
    "No SSL",
    "TLS: SSL v2.0",
    "TLS: SSL v2.3",
    "TLS: SSL v3.0",
    "TLS: TSL v1.0",
    "StartTLS: SSL v2.0",
    "StartTLS: SSL v2.3",
    "StartTLS: SSL v3.0",
    "StartTLS: TSL v1.0",
};
inline constexpr int kSecurityItemCount = 9;
// Where a new account's security boxes start: a required STARTTLS upgrade,
// so that clicking through never sends a password in clear.
inline constexpr int kNewAccountSecurity = 8;

enum AccountProtocol { ProtocolPop3 = 0, ProtocolImap = 1, ProtocolWebDav = 2 };

struct AccountForm {
    // "Name"
    std::string Edit5;         // account name
    std::string Edit1;         // "Name:"
    std::string Edit2;         // "Mail-Address:"
    std::string TntEdit1;      // reply address
    bool CheckBox12 = true;    // "Auto Check-Mail"
    bool TntCheckBox2 = false; // "Own interval"
    std::string TntEdit2;      // its seconds
    bool CheckBox15 = false;   // "Preview header"
    bool CheckBox5 = true;     // "Leave Mail on Server"
    bool CheckBox23 = false;   // "Delete mails from server"
    bool CheckBox7 = false;    // "Delete eMails from server after X days:"
    std::string Edit15 = "-1"; // its days
    bool TntCheckBox1 = false; // "Do no spam check"
    // "Login"
    std::string Edit3;         // "Login Name:"
    std::string Edit4;         // "Password:"
    bool CheckBox24 = false;   // "Auth. POP"
    bool CheckBox1 = true;     // "Save Password"
    bool CheckBox2 = false;    // "Authentication needed"
    std::string Edit12;        // "Login Name for smtp:"
    std::string Edit13;        // "Password for smtp:"
    bool TntCheckBox3 = false; // "POP before smtp"
    // "Server"
    int RadioGroup2 = ProtocolPop3;
    std::string Edit6;  // "POP3/IMAP-Host:"
    std::string Edit20; // "WebDav-Host:"
    std::string Edit8 = "110";
    int ComboBox8 = kNewAccountSecurity;
    std::string Edit7; // "SMTP-Host:"
    std::string Edit14 = "25";
    int ComboBox1 = kNewAccountSecurity;
    std::string Edit9 = "-1"; // "Time-Out (Miliseconds):"
    // "Synchronize"
    std::vector<std::string> ListBox2; // mailboxes
    // "Folders"
    std::string ComboBox3;  // incoming
    std::string ComboBox11; // outgoing
    std::string ComboBox12; // deleted
    std::string ComboBox10; // to send
    std::string ComboBox13; // temp
    std::string ComboBox2;  // spam
    std::string ComboBox14; // "Root folder:", not stored
    // "Signatur"
    std::vector<std::string> Memo1;
};

// The language entries of a new account's folders: incoming, outgoing,
// deleted, to send and temp.
inline constexpr std::size_t kIncomingFolderText = 604, kOutgoingFolderText = 605, kDeletedFolderText = 606,
                             kToSendFolderText = 607, kTempFolderText = 608;
inline constexpr const char* kSpamFolderName = "Spam\\";

// "New Account": every control of the table gets its new-account value; the
// days box, the WebDAV host and the root folder keep theirs.
void ResetToNewAccount(AccountForm& form);

// Fills the controls from the account. The protocol goes first and its
// switch runs, so that the stored ports and deletion settings win over its
// defaults; an IMAP account still shows "Leave Mail on Server" checked. A
// protocol or a security mode outside its box leaves that box as it was.
void ShowAccountInForm(const TMailAccount& account, AccountForm& form);

// Fills the record from the controls (every member; spare members 0 and
// false). Without "Save Password" both passwords are empty. The folders lose
// one leading "\" each. Returns why the controls do not make an account (a
// port, the time-out or the day count that is no whole number; the record
// is then unchanged); nothing when they do.
std::optional<std::string> ReadAccountForm(const AccountForm& form, TMailAccount& account);

// The whole number of a control's text into `value`; otherwise why it is
// none, naming the control, and `value` unchanged.
std::optional<std::string> ReadAccountNumber(const std::string& text, const char* control,
                                             std::int32_t& value);

// Why a name cannot be an account's; empty when it can. An empty name is
// refused, and so is one with "\", which would nest the account's folders.
std::string AccountNameProblem(const std::string& name);

// The protocol switch: POP3 and IMAP get their incoming port (for the chosen
// security); IMAP leaves mail on the server and deletes nothing there.
void SwitchProtocol(AccountForm& form);

// The port that goes with a security mode: implicit TLS (1 to 4) 995 for
// POP3 and 993 otherwise; anything else 110 for POP3 and 143 otherwise.
std::string IncomingPortFor(int protocol, int security);
// 465 with implicit TLS, else 25.
std::string SmtpPortFor(int security);

// "Root folder:" changed: the six folders go below it.
void ApplyRootFolder(AccountForm& form);

// The six folder boxes as stored: a trailing "\" added, a leading one
// removed, each only for a text longer than one character.
void NormaliseAccountFolders(AccountForm& form);

// The root folder and the six folders are created in the store when they do
// not exist (FindFolderSettings adds the final "\"). Call
// NormaliseAccountFolders first.
void CreateAccountFolders(const AccountForm& form);

// Which controls can be used, from the values of the others.
struct AccountFormEnables {
    bool Edit4 = true, Edit12 = true, Edit13 = true;
    bool CheckBox5 = true, CheckBox23 = true, CheckBox7 = true, Edit15 = true;
    bool TntCheckBox2 = true, TntEdit2 = true;
    bool CheckBox24 = true, CheckBox2 = true, CheckBox15 = true;
};
AccountFormEnables EnablesOf(const AccountForm& form);

} // namespace zora

#pragma once
// The account the account wizard makes, as plain values: one member per
// control that Finish reads, named as the control. The window
// (transfer/ui/account_wizard.h) copies its widgets into it. Texts are UTF-8.

#include "store/mail_records.h"
#include "transfer/account_form.h"

#include <optional>
#include <string>
#include <vector>

namespace zora {

struct WizardForm {
    std::string TntEdit1;     // "Your name:"
    std::string TntEdit2;     // "Your mailaddress:"
    std::string TntEdit3;     // "Account-name:"
    std::string TntEdit5;     // "Your loginname:"
    std::string TntEdit6;     // "Your password:"
    bool TntCheckBox1 = true; // "Save password"
    int RadioGroup2 = ProtocolPop3;
    std::string Edit6; // "POP3/IMAP-Host:"
    std::string Edit8 = "110";
    int ComboBox8 = kNewAccountSecurity;
    std::string Edit7; // "SMTP-Host:"
    std::string Edit14 = "25";
    int ComboBox1 = kNewAccountSecurity;
    std::string Edit20;       // "WebDav-Host:"
    bool TntCheckBox2 = true; // "Leave mails on server"
    bool TntCheckBox3 = true; // "Automatically look for new mails on the server"
};

// The record Finish stores: the SMTP login equals the incoming one, SMTP
// needs authentication, the folders lie below the account's name. Returns
// why the ports make no account (the record is then unchanged).
std::optional<std::string> BuildWizardAccount(const WizardForm& form, TMailAccount& account);

// The account's folders in the order Finish creates them: incoming,
// deleted, to send, temp, outgoing, spam.
std::vector<std::string> WizardFolders(const TMailAccount& account);

// Finish: refuses a name that cannot be an account's or that an account has
// already (one made in the dialog meanwhile is never replaced) and ports
// that are no numbers; otherwise creates the folders and stores the account.
// Returns the refusal to show, empty when stored.
std::string FinishAccountWizard(const WizardForm& form);

} // namespace zora

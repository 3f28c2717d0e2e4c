/*
 * Turns the wizard's plain values into an account record, creates its folders and stores it.
 * FinishAccountWizard runs the checks first and writes nothing until all have passed, so a refusal
 * leaves no folders behind. BuildWizardAccount only fills a record and touches no store.
 */
#include "transfer/wizard_account.h"

#include "core/language_texts.h"
#include "store/folder_settings.h"
#include "transfer/account_editing.h"
#include "transfer/account_list.h"

namespace zora {

// Works on a local record and moves it out at the end, so a bad port returns early with the
// caller's account untouched.
std::optional<std::string> BuildWizardAccount(const WizardForm& form, TMailAccount& account) {
    TMailAccount a;
    if (auto e = ReadAccountNumber(form.Edit8, "incoming port", a.IncomingPort)) return e;
    if (auto e = ReadAccountNumber(form.Edit14, "SMTP port", a.SmtpPort)) return e;
    a.Name = form.TntEdit3;
    a.DisplayName = form.TntEdit1;
    a.Address = form.TntEdit2;
    a.Login = form.TntEdit5;
    a.SmtpLogin = form.TntEdit5;
    a.SavePassword = form.TntCheckBox1;
    a.Password = form.TntCheckBox1 ? form.TntEdit6 : "";
    // Copied after the choice above, so an unsaved password leaves both fields empty.
    a.SmtpPassword = a.Password;
    a.Protocol = form.RadioGroup2;
    a.IncomingHost = form.RadioGroup2 == ProtocolWebDav ? form.Edit20 : form.Edit6;
    a.SmtpHost = form.Edit7;
    a.IncomingSslMode = form.ComboBox8;
    a.SmtpSslMode = form.ComboBox1;
    a.SmtpAuth = true;
    a.LeaveOnServer = form.TntCheckBox2;
    a.AutoCheck = form.TntCheckBox3;
    a.Timeout = -1;
    a.ServerDays = -1;
    a.CheckInterval = -1;
    // For an account named Home the incoming folder is "Home\" itself, and the others add their
    // name to it. Apart from spam, those names come from the language texts loaded at this moment.
    const std::string base = a.Name + "\\";
    a.IncomingFolder = base;
    a.SentFolder = base + LanguageTexts[kOutgoingFolderText];
    a.DeletedFolder = base + LanguageTexts[kDeletedFolderText];
    a.ToSendFolder = base + LanguageTexts[kToSendFolderText];
    a.DraftsFolder = base + LanguageTexts[kTempFolderText];
    a.SpamFolder = base + kSpamFolderName;
    account = std::move(a);
    return std::nullopt;
}

std::vector<std::string> WizardFolders(const TMailAccount& a) {
    return {a.IncomingFolder, a.DeletedFolder, a.ToSendFolder, a.DraftsFolder, a.SentFolder, a.SpamFolder};
}

std::string FinishAccountWizard(const WizardForm& form) {
    if (std::string problem = AccountNameProblem(form.TntEdit3); !problem.empty()) return problem;
    if (FindAccountBlock(form.TntEdit3) >= 0) return AlreadyExistsText(form.TntEdit3);
    TMailAccount account;
    if (auto error = BuildWizardAccount(form, account)) return *error;
    // Folders that already have settings keep them, and only missing ones are added.
    for (const std::string& folder : WizardFolders(account))
        if (FindFolderSettings(folder) < 0) AddFolderSettings(folder);
    StoreAccount(account);
    return {};
}

} // namespace zora

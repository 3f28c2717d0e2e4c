/*
 * Moves values between the accounts dialog's controls and an account record, and applies the rules
 * by which one control decides another. ShowAccountInForm and ReadAccountForm are the two
 * directions; they work on what is passed in, and nothing is kept between calls. SwitchProtocol
 * also runs inside ShowAccountInForm, where stored values then replace its defaults. Folder texts
 * start in ResetToNewAccount or ApplyRootFolder, get their stored shape in
 * NormaliseAccountFolders, and CreateAccountFolders then adds those the folder store lacks.
 */
#include "transfer/account_form.h"

#include "core/language_texts.h"
#include "core/number_text.h"
#include "store/folder_settings.h"

#include <array>

namespace zora {

namespace {

// Modes 1 to 4 encrypt from the first byte and so use ports of their own; 0 and the StartTLS modes
// 5 to 8 begin in clear on the plain port.
bool ImplicitTls(int security) {
    return security >= 1 && security <= 4;
}

// The six folder boxes: incoming, outgoing, deleted, to send, temp, spam.
template <typename Form>
auto FolderBoxes(Form& form) {
    // Form is deduced with its constness, so one list serves NormaliseAccountFolders, which edits
    // through the pointers, and CreateAccountFolders, which only reads. The root box, ComboBox14,
    // is not in it.
    return std::array{&form.ComboBox3,  &form.ComboBox11, &form.ComboBox12,
                      &form.ComboBox10, &form.ComboBox13, &form.ComboBox2};
}

std::string WithoutLeadingBackslash(std::string folder) {
    if (!folder.empty() && folder.front() == '\\') folder.erase(0, 1);
    return folder;
}

} // namespace

std::optional<std::string> ReadAccountNumber(const std::string& text, const char* control,
                                             std::int32_t& value) {
    const std::optional<int> number = ParseInt(text);
    if (!number) return "\"" + text + "\" is not a whole number (" + control + ").";
    value = *number;
    return std::nullopt;
}

void ResetToNewAccount(AccountForm& form) {
    // Whatever is not copied or set below falls back to the initialisers in AccountForm, so a
    // control added there is reset without a change here.
    AccountForm fresh;
    fresh.Edit15 = form.Edit15;
    fresh.CheckBox7 = form.CheckBox7;
    fresh.Edit20 = form.Edit20;
    fresh.ComboBox14 = form.ComboBox14;
    fresh.ComboBox3 = LanguageTexts[kIncomingFolderText];
    fresh.ComboBox11 = LanguageTexts[kOutgoingFolderText];
    fresh.ComboBox12 = LanguageTexts[kDeletedFolderText];
    fresh.ComboBox10 = LanguageTexts[kToSendFolderText];
    fresh.ComboBox13 = LanguageTexts[kTempFolderText];
    fresh.ComboBox2 = kSpamFolderName;
    form = std::move(fresh);
}

void ShowAccountInForm(const TMailAccount& a, AccountForm& form) {
    form.Edit5 = a.Name;
    form.Edit1 = a.DisplayName;
    form.Edit2 = a.Address;
    form.TntEdit1 = a.ReplyToAddress;
    form.CheckBox12 = a.AutoCheck;
    // An interval of -1 means the account has none of its own: the box is unticked and the seconds
    // stay empty instead of showing -1.
    form.TntCheckBox2 = a.CheckInterval != -1;
    form.TntEdit2 = form.TntCheckBox2 ? std::to_string(a.CheckInterval) : "";
    form.CheckBox15 = a.PreviewHeaders;
    form.TntCheckBox1 = a.NoSpamCheck;

    form.Edit3 = a.Login;
    form.Edit4 = a.Password;
    form.CheckBox24 = a.AuthPop;
    form.CheckBox1 = a.SavePassword;
    form.CheckBox2 = a.SmtpAuth;
    form.Edit12 = a.SmtpLogin;
    form.Edit13 = a.SmtpPassword;
    form.TntCheckBox3 = a.PopBeforeSmtp;

    if (a.Protocol >= ProtocolPop3 && a.Protocol <= ProtocolWebDav) form.RadioGroup2 = a.Protocol;
    // Must run before the lines below, because it overwrites Edit8 and, for IMAP, the deletion
    // controls. Run after them, it would turn a stored IMAP port of 1143 into 143 or 993.
    SwitchProtocol(form);
    form.Edit6 = a.IncomingHost;
    // The record has one incoming host but the form two boxes; both are filled, and
    // ReadAccountForm takes the one that fits the protocol.
    form.Edit20 = a.IncomingHost;
    form.Edit8 = std::to_string(a.IncomingPort);
    if (a.IncomingSslMode >= 0 && a.IncomingSslMode < kSecurityItemCount) form.ComboBox8 = a.IncomingSslMode;
    form.Edit7 = a.SmtpHost;
    form.Edit14 = std::to_string(a.SmtpPort);
    if (a.SmtpSslMode >= 0 && a.SmtpSslMode < kSecurityItemCount) form.ComboBox1 = a.SmtpSslMode;
    form.Edit9 = std::to_string(a.Timeout);
    form.CheckBox5 = a.LeaveOnServer || form.RadioGroup2 == ProtocolImap;
    form.CheckBox23 = a.DeleteFromServer;
    form.CheckBox7 = a.ServerDays != -1;
    form.Edit15 = std::to_string(a.ServerDays);

    form.ListBox2 = a.ImapFolders;
    form.ComboBox3 = a.IncomingFolder;
    form.ComboBox11 = a.SentFolder;
    form.ComboBox12 = a.DeletedFolder;
    form.ComboBox10 = a.ToSendFolder;
    form.ComboBox13 = a.DraftsFolder;
    form.ComboBox2 = a.SpamFolder;
    form.Memo1 = a.Signature;
}

std::optional<std::string> ReadAccountForm(const AccountForm& form, TMailAccount& account) {
    TMailAccount a;
    if (auto e = ReadAccountNumber(form.Edit8, "incoming port", a.IncomingPort)) return e;
    if (auto e = ReadAccountNumber(form.Edit14, "SMTP port", a.SmtpPort)) return e;
    if (auto e = ReadAccountNumber(form.Edit9, "Time-Out", a.Timeout)) return e;
    // With the box unticked the days text is not even parsed, so leftover text there cannot block
    // saving. ShowAccountInForm reads the -1 back as unticked.
    a.ServerDays = -1;
    if (form.CheckBox7)
        if (auto e = ReadAccountNumber(form.Edit15, "days", a.ServerDays)) return e;
    // Unlike the ports, an interval that does not parse is no error; it becomes -1, as if the box
    // were unticked.
    const std::optional<int> interval = ParseInt(form.TntEdit2);
    a.CheckInterval = form.TntCheckBox2 && interval ? *interval : -1;

    a.Name = form.Edit5;
    a.DisplayName = form.Edit1;
    a.Address = form.Edit2;
    a.ReplyToAddress = form.TntEdit1;
    a.AutoCheck = form.CheckBox12;
    a.PreviewHeaders = form.CheckBox15;
    a.LeaveOnServer = form.CheckBox5;
    a.DeleteFromServer = form.CheckBox23;
    a.NoSpamCheck = form.TntCheckBox1;

    a.Login = form.Edit3;
    a.SavePassword = form.CheckBox1;
    a.Password = form.CheckBox1 ? form.Edit4 : "";
    a.AuthPop = form.CheckBox24;
    a.SmtpAuth = form.CheckBox2;
    a.SmtpLogin = form.Edit12;
    a.SmtpPassword = form.CheckBox1 ? form.Edit13 : "";
    a.PopBeforeSmtp = form.TntCheckBox3;

    a.Protocol = form.RadioGroup2;
    a.IncomingHost = form.RadioGroup2 == ProtocolWebDav ? form.Edit20 : form.Edit6;
    a.IncomingSslMode = form.ComboBox8;
    a.SmtpHost = form.Edit7;
    a.SmtpSslMode = form.ComboBox1;

    a.ImapFolders = form.ListBox2;
    a.Signature = form.Memo1;
    a.DeletedFolder = WithoutLeadingBackslash(form.ComboBox12);
    a.ToSendFolder = WithoutLeadingBackslash(form.ComboBox10);
    a.DraftsFolder = WithoutLeadingBackslash(form.ComboBox13);
    a.SentFolder = WithoutLeadingBackslash(form.ComboBox11);
    a.IncomingFolder = WithoutLeadingBackslash(form.ComboBox3);
    a.SpamFolder = WithoutLeadingBackslash(form.ComboBox2);
    account = std::move(a);
    return std::nullopt;
}

std::string AccountNameProblem(const std::string& name) {
    if (name.empty()) return "An account needs a name.";
    if (name.find('\\') != std::string::npos) return "An account name cannot contain \"\\\".";
    return {};
}

void SwitchProtocol(AccountForm& form) {
    // WebDAV leaves the port and the deletion controls as the previous protocol had them.
    if (form.RadioGroup2 == ProtocolWebDav) return;
    // Replaces a port typed by hand too: POP3 with mode 8 gives 110, IMAP with mode 3 gives 993.
    form.Edit8 = IncomingPortFor(form.RadioGroup2, form.ComboBox8);
    if (form.RadioGroup2 == ProtocolImap) {
        form.CheckBox5 = true;
        form.CheckBox23 = false;
        form.CheckBox7 = false;
        form.Edit15 = "-1";
    }
}

std::string IncomingPortFor(int protocol, int security) {
    if (ImplicitTls(security)) return protocol == ProtocolPop3 ? "995" : "993";
    return protocol == ProtocolPop3 ? "110" : "143";
}

std::string SmtpPortFor(int security) {
    return ImplicitTls(security) ? "465" : "25";
}

void ApplyRootFolder(AccountForm& form) {
    const std::string& root = form.ComboBox14;
    // An empty root stays empty instead of becoming a lone "\". Root "Work" gives the base
    // "Work\", so incoming is "Work\" itself and spam "Work\Spam\".
    const std::string base = root.empty() || root.back() == '\\' ? root : root + "\\";
    form.ComboBox3 = base;
    form.ComboBox11 = base + LanguageTexts[kOutgoingFolderText];
    form.ComboBox12 = base + LanguageTexts[kDeletedFolderText];
    form.ComboBox10 = base + LanguageTexts[kToSendFolderText];
    form.ComboBox13 = base + LanguageTexts[kTempFolderText];
    form.ComboBox2 = base + kSpamFolderName;
}

void NormaliseAccountFolders(AccountForm& form) {
    for (std::string* box : FolderBoxes(form)) {
        std::string& folder = *box;
        // Keeps back() and front() off an empty text, and keeps a lone "\" from being erased to
        // nothing.
        if (folder.size() <= 1) continue;
        // For example, "\Inbox" becomes "\Inbox\" here and "Inbox\" after the next line.
        if (folder.back() != '\\') folder += '\\';
        if (folder.front() == '\\') folder.erase(0, 1);
    }
}

void CreateAccountFolders(const AccountForm& form) {
    const auto create = [](const std::string& folder) {
        if (!folder.empty() && FindFolderSettings(folder) < 0) AddFolderSettings(folder);
    };
    // The root goes first, so that it is there before the folders below it.
    create(form.ComboBox14);
    for (const std::string* box : FolderBoxes(form))
        create(*box);
}

AccountFormEnables EnablesOf(const AccountForm& form) {
    AccountFormEnables e;
    const bool webDav = form.RadioGroup2 == ProtocolWebDav;
    e.Edit4 = form.CheckBox1;
    e.Edit12 = form.CheckBox2;
    e.Edit13 = form.CheckBox1 && form.CheckBox2;
    // SwitchProtocol ticks this box for IMAP, so the user cannot untick it there; the two deletion
    // boxes below depend on its value, not on the protocol.
    e.CheckBox5 = form.RadioGroup2 != ProtocolImap;
    e.CheckBox23 = form.CheckBox5;
    e.CheckBox7 = form.CheckBox5;
    e.Edit15 = form.CheckBox5 && form.CheckBox7;
    e.TntCheckBox2 = form.CheckBox12;
    e.TntEdit2 = form.CheckBox12;
    e.CheckBox24 = !webDav;
    e.CheckBox2 = !webDav;
    e.CheckBox15 = !webDav;
    return e;
}

} // namespace zora

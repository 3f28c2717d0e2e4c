/*
 * Answers what settings loading and the options dialog ask for by passing each request on to the
 * windows, the store, the account, address and proxy code or the desktop. The adapter keeps no
 * data of its own; it works on program-wide windows and lists, and takes the matching lock where
 * it touches the account, address or mail index list directly. ApplySettings pushes loaded or
 * changed values into the windows, while store upkeep runs through one helper that pauses the
 * automatic mail check and refreshes the views afterwards. Many file errors end here as a message
 * or an empty result, so the dialog can carry on.
 */
#include "app/ui/settings_windows.h"

#include "addressbook/address_file.h"
#include "addressbook/contact_file.h"
#include "addressbook/ui/contact_lists.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/number_text.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_dialog.h"
#include "core/user_profiles.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/folder_chooser.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/ticker_window.h"
#include "mainwindow/ui/tips_window.h"
#include "mainwindow/window_files.h"
#include "platform/desktop_integration.h"
#include "platform/ui/url_text_view.h"
#include "store/data_backup.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_damage.h"
#include "store/store_globals.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/password_command.h"
#include "transfer/account_list.h"
#include "transfer/incoming_proxy.h"
#include "transfer/proxy_snapshot.h"
#include "transfer/ui/account_wizard.h"

#include <set>

#include <QCoreApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QTreeView>

namespace zora {

namespace {

// A system color is shown as gray instead of being looked up. Any other value is converted to RGB
// first; fromRgb ignores the alpha bits, so the result is opaque.
QColor ColorOf(std::int32_t color) {
    return IsSystemColor(color) ? QColor(Qt::gray) : QColor::fromRgb(static_cast<QRgb>(RgbOfColor(color)));
}

// A size of zero or less keeps the present font, because Qt accepts only point sizes above zero.
// The font is copied from the widget so that family and style survive the change.
void SetPointSize(QWidget* widget, int size) {
    if (widget == nullptr || size <= 0) return;
    QFont font = widget->font();
    font.setPointSize(size);
    widget->setFont(font);
}

void ColorLine(QLabel* line, std::int32_t text, std::int32_t back) {
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, ColorOf(text));
    palette.setColor(QPalette::Window, ColorOf(back));
    // A label leaves its background unpainted by default, so without this the Window color set
    // above would not show.
    line->setAutoFillBackground(true);
    line->setPalette(palette);
}

void ApplyTicker(const Settings& s) {
    if (MInfo == nullptr) return;
    const auto height = ParseInt(s.TickerHeight);
    const auto width = ParseInt(s.TickerWidth);
    // Both texts must parse to numbers above zero, or the window keeps its size: height "40" with
    // an empty width changes nothing.
    if (height && width && *height > 0 && *width > 0) MInfo->resize(*width, *height);
    // Follows the resize because it takes half of the new height: 41 gives 20. The lower bound of
    // 1 keeps the line from vanishing in a very flat window.
    MInfo->Label4->setFixedHeight(std::max(1, MInfo->height() / 2));
    ColorLine(MInfo->Label4, s.TickerFontColor, s.TickerBackColor);
    ColorLine(MInfo->Label3, s.TickerFontColor2, s.TickerBackColor2);
    SetPointSize(MInfo->Label4, s.UiFontSize);
    SetPointSize(MInfo->Label3, s.UiFontSize);
    // Qt expects an opacity from 0.0 to 1.0, hence the division: 255 becomes 1.0 and 51 becomes
    // 0.2.
    MInfo->setWindowOpacity(TickerOpacity(s.TickerTransparency) / 255.0);
}

} // namespace

// The object is built at the first call and lives until the process ends, so references to it stay
// valid.
ProgramSettingsWindows& ProgramSettings() {
    static ProgramSettingsWindows windows;
    return windows;
}

bool ProgramSettingsWindows::FontInstalled(const std::string& name) {
    // The comparison is exact and case-sensitive: "arial" does not match an installed "Arial".
    return QFontDatabase::families().contains(QString::fromStdString(name));
}

bool ProgramSettingsWindows::OpenSound(const std::string& path) {
    // Open takes no path, so the file name has to be set on the shared player first.
    Form1->MediaPlayer1.FileName = QString::fromStdString(path);
    return Form1->MediaPlayer1.Open();
}

std::optional<std::string> ProgramSettingsWindows::ChooseSettingFile(SettingFile file) {
    return Form2->ChooseSettingFile(file == SettingFile::BackgroundImage);
}

void ProgramSettingsWindows::ShowTips() {
    Modal().Exec(*Form21);
}

void ProgramSettingsWindows::ShowFirstStartOptions() {
    Form2->ShowFirstStart();
}

void ProgramSettingsWindows::ShowAccountWizardIfNoAccounts() {
    bool none;
    {
        // The lock covers only the look at the list and is released before the wizard opens.
        LockGuard guard(AccountListLock);
        none = AccountList.Empty();
    }
    if (none) Form29->show();
}

// Every setting that the windows show is put into effect here, at login and
// after each change in the options dialog; other settings are read where
// they are used.
void ProgramSettingsWindows::ApplySettings(const Settings& s) {
    // Without a main window there is nothing to apply the values to.
    if (Form1 == nullptr) return;
    // Loading does not read line 35; the window itself tells.
    if (s.MainWindowMaximized != Form1->isMaximized())
        ChangeSettings(
            [maximized = Form1->isMaximized()](Settings& next) { next.MainWindowMaximized = maximized; });
    Form1->NewMailsOnTopChanged(s.NewMailsOnTop);
    // The timer keeps its interval when the text is no number or not above zero; a QTimer with
    // interval 0 would fire on every pass of the event loop.
    if (const auto speed = ParseInt(s.TickerSpeed); speed && *speed > 0) Form1->Timer5->setInterval(*speed);
    Form1->Panel9->setVisible(s.DateWindowVisible);
    Form1->ShowContactList();
    // The casts give the braced list a single element type, which the range loop needs because the
    // widgets are of different classes.
    for (QWidget* w : {static_cast<QWidget*>(Form1->RichEdit1), static_cast<QWidget*>(Form1->TreeView1),
                       static_cast<QWidget*>(Form1->ListBox1)})
        SetPointSize(w, s.UiFontSize);
    // A QPointer turns null when its viewer is destroyed, so entries of closed windows are passed
    // over.
    for (const QPointer<TZViewer>& viewer : ViewerWindows)
        if (viewer) SetPointSize(viewer->RichEdit1, s.UiFontSize);
    SetPointSize(Form1->ListView3, s.MessageListFontSize);
    Form1->RichEdit1->setLineWrapMode(s.ViewerWordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
    // The font is set only when a name is given and differs from the one in use.
    if (!s.UiFontName.empty() && s.UiFontName != ApplicationFontName) Form1->SetApplicationFont(s.UiFontName);
    ApplyTicker(s);
}

std::vector<std::string> ProgramSettingsWindows::AccountNames() {
    StringList names;
    FillAccountNames(names);
    return names.Lines();
}

std::vector<std::string> ProgramSettingsWindows::UserNames() {
    // An unreadable user list gives the dialog an empty list, without a message.
    try {
        return LoadUserList(ProgramFolder).Lines();
    } catch (const std::exception&) {
        return {};
    }
}

void ProgramSettingsWindows::SaveMessageIndex() {
    try {
        SafeSaveMailHead();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void ProgramSettingsWindows::ResetAddressList() {
    {
        // The inner scope frees UnreadLock before the settings are changed and the file is
        // written, so other threads do not wait for the disk.
        LockGuard guard(UnreadLock);
        AddressList.Clear();
    }
    // With this flag set, a later login asks again about starting afresh once more than 10000
    // addresses are collected; see AskToResetAddressList.
    ChangeSettings([](Settings& s) { s.AddressListReset = true; });
    try {
        SaveAddressList();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

std::vector<std::string> ProgramSettingsWindows::ContactAddresses() {
    std::vector<std::string> addresses;
    try {
        // ReadAll finishes before the first pass, so if it throws, the returned list is empty and
        // not half filled. Contacts without a mail text are skipped.
        for (const ContactRecord& contact : ContactFile.ReadAll())
            if (const std::string& mail = contact[ContactField::Mail]; !mail.empty())
                addresses.push_back(ExtractAddress(mail));
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    return addresses;
}

std::vector<std::string> ProgramSettingsWindows::SentFolderRecipients() {
    std::vector<std::string> addresses;
    // Held for the whole walk, because each position from Records() is used to read from the same
    // list and must not shift meanwhile.
    LockGuard guard(MailHeadLock);
    for (std::size_t first : MailHeadList.Records()) {
        TMailFile record;
        try {
            ReadMailHeadBrief(record, first);
        } catch (const std::exception&) {
            continue; // a damaged record names no recipient
        }
        if (!IsAccountSentFolder(record.Folder)) continue;
        // Entries without a usable address are left out, but repeats stay: two mails sent to one
        // recipient give that address twice.
        if (std::string address = ExtractAddress(record.ToAddress); !address.empty())
            addresses.push_back(std::move(address));
    }
    return addresses;
}

void ProgramSettingsWindows::RebuildTemplateMenus() {
    Form1->RebuildTemplateMenus();
}

void ProgramSettingsWindows::RefreshContactList() {
    Form1->ShowContactList();
    // The qualifier is needed: without it the name would mean this method, which would call itself
    // without end. The same holds for RebuildFolderTree and AutostartEnabled below.
    zora::RefreshContactList();
}

void ProgramSettingsWindows::RebuildFolderTree() {
    zora::RebuildFolderTree();
}

void ProgramSettingsWindows::RepaintMessageList() {
    // The rows are painted on the viewport, so it is the viewport that must be told to repaint.
    Form1->ListView3->viewport()->update();
}

// The order is a contract with SetProxyValues, which reads the same twelve positions. Flags travel
// as "true" or "false", and the outgoing SOCKS version (10) comes before the incoming one (11).
std::vector<std::string> ProgramSettingsWindows::ProxyValues() {
    const ProxySettings& p = CurrentProxy;
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    return {p.InHost,
            p.InPort,
            p.InUser,
            p.InPassword,
            flag(p.InAuth),
            p.OutHost,
            p.OutPort,
            p.OutUser,
            p.OutPassword,
            flag(p.OutAuth),
            std::to_string(p.OutSocksVersion),
            std::to_string(p.InSocksVersion)};
}

void ProgramSettingsWindows::SetProxyValues(const std::vector<std::string>& v) {
    // A short list is ignored whole, so the proxy is never half changed; entries after the twelfth
    // are not read.
    if (v.size() < 12) return;
    ProxySettings& p = CurrentProxy;
    p.InHost = v[0];
    p.InPort = v[1];
    p.InUser = v[2];
    p.InPassword = v[3];
    p.InAuth = v[4] == "true";
    p.OutHost = v[5];
    p.OutPort = v[6];
    p.OutUser = v[7];
    p.OutPassword = v[8];
    p.OutAuth = v[9] == "true";
    // A version text that is no number becomes 0.
    p.OutSocksVersion = ParseInt(v[10]).value_or(0);
    p.InSocksVersion = ParseInt(v[11]).value_or(0);
    // Published before saving, so the new proxies hold for this session even when the file cannot
    // be written.
    PublishProxies(IncomingSocks(p), OutgoingSocks(p));
    try {
        SaveProxySettings(p);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

namespace {

std::string ProgramPath() {
    return QCoreApplication::applicationFilePath().toStdString();
}

} // namespace

bool ProgramSettingsWindows::RunDesktopAction(DesktopAction action) {
    const std::string program = ProgramPath();
    // Fails when the desktop names no such folder. The file name is appended without a separator,
    // so the folder path has to end in one.
    const auto link = [&](SpecialFolder folder) {
        const std::string place = GetSpecialFolderPath(folder);
        return !place.empty() && CreateShellLink(program, place + "zora-mail.desktop", "Zora-Mail");
    };
    switch (action) {
    case DesktopAction::MailtoHandler:
        return RegisterMailtoHandler(program);
    case DesktopAction::DesktopShortcut:
        return link(SpecialFolder::Desktop);
    case DesktopAction::MenuShortcut:
        return link(SpecialFolder::Applications);
    case DesktopAction::RegisterEml:
        return RegisterFileType(".eml", program);
    case DesktopAction::RegisterVcard:
        return RegisterFileType(".vcf", program);
    }
    return false;
}

bool ProgramSettingsWindows::AutostartEnabled() {
    return zora::AutostartEnabled();
}

bool ProgramSettingsWindows::SetAutostart(bool on) {
    return zora::SetAutostart(on, ProgramPath());
}

void ProgramSettingsWindows::SetStorePassword(bool passwordChecked, const std::string& password) {
    // Runs on the main thread, so no timed check starts meanwhile; one
    // running makes the command refuse.
    SetPasswordCommand(Form2, passwordChecked, QString::fromStdString(password));
    // Fills the list again from the folder in view, whether the command went through or refused.
    Form1->FillMessageList(CurrentSettings()->CurrentFolder, "", false);
}

namespace {

void Inform(const std::string& text, MessageKind kind = MessageKind::Information) {
    Modal().Message(Form2, QString::fromStdString(InfoCaption), QString::fromStdString(text), kind);
}

// The store's upkeep from the options: refused while mail is checked or
// sent (as a backup is), the automatic check paused meanwhile; the windows
// then show the store as the upkeep left it.
void RunStoreCare(const std::function<void(const StoreCheckUi&)>& care) {
    // The hooks are empty until HandBackupHooksToStore sets them, and calling an empty
    // std::function throws, so each is tested first.
    if (BackupWindow.TransferRunning && BackupWindow.TransferRunning()) {
        Inform(MessageTexts[34]);
        return;
    }
    const bool wasOn = BackupWindow.PauseAutoCheck && BackupWindow.PauseAutoCheck();
    // Runs on leaving the function, also when the upkeep throws, so the automatic check cannot
    // stay paused. It gets the earlier state, and a check that was off stays off.
    const auto resume = qScopeGuard([wasOn] {
        if (BackupWindow.ResumeAutoCheck) BackupWindow.ResumeAutoCheck(wasOn);
    });
    StoreCheckUi ui;
    ui.Inform = [](const std::string& text) { Inform(text); };
    ui.Ask = [](const std::string& text) {
        return Modal().Question(Form2, QStringLiteral("Zora-Mail"), QString::fromStdString(text));
    };
    care(ui);
    if (Form1 != nullptr) Form1->FillMessageList(CurrentSettings()->CurrentFolder, "", false);
    zora::RebuildFolderTree();
}

} // namespace

BackupSchedule ProgramSettingsWindows::LoadBackupSchedule() {
    try {
        const BackupSettings settings = LoadBackupSettings(UserFolder);
        return {settings.Mode, settings.SeparateFolders};
    } catch (const std::exception&) {
        return {}; // an unreadable file counts as no schedule, as at the start
    }
}

void ProgramSettingsWindows::SaveBackupSchedule(const BackupSchedule& schedule) {
    try {
        SaveBackupSettings(UserFolder, schedule.Mode, -1, schedule.SeparateFolders);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void ProgramSettingsWindows::BackupNow(bool chooseFolder) {
    std::string target;
    if (chooseFolder) {
        if (Form8 == nullptr) return;
        // The cancel flag and the path are read only after the dialog has closed, since && and ||
        // evaluate from left to right. A cancel or an empty path ends the command without a
        // message.
        if (Modal().Exec(*Form8) != QDialog::Accepted || FolderDialogCancelled || Form8->Path().isEmpty())
            return;
        target = Form8->Path().toStdString();
    } else {
        // Without a chosen folder, the target is derived from the current date and time.
        target = DateTimeBackupFolder(NowDayCount());
    }
    const BackupResult result = CopyDataFiles(target, true);
    // A refused backup is told as information; one that was tried and failed is told as an error.
    if (result.Done())
        Inform(LanguageTexts[602]);
    else
        Inform(result.Failure(), result.Refused ? MessageKind::Information : MessageKind::Error);
}

void ProgramSettingsWindows::ScanStore() {
    RunStoreCare([](const StoreCheckUi& ui) {
        // Only the result 1 brings the closing message; for others, what the check itself told
        // through ui has to do.
        if (CheckMailFile(ui) == 1) Inform(LanguageTexts[603]);
    });
}

void ProgramSettingsWindows::OptimizeStore() {
    RunStoreCare(OptimizeStoreAndReport);
}

} // namespace zora

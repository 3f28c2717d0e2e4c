// The commands of the menu bar that belong to no other concern of the main
// window: logout, "Mark all emails as read", the date window, the filter
// list, the Help menu's pages, mails and update check, and the export of
// mails as pages.

#include "compose/ui/open_windows.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/settings_saving.h"
#include "core/version_check.h"
#include "filters/ui/filter_list_window.h"
#include "filters/ui/filter_rule_editor.h"
#include "mainwindow/mail_export.h"
#include "mainwindow/maker_addresses.h"
#include "mainwindow/maker_links.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/update_check.h"
#include "platform/ui/outside_open.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/ui/attachment_save_box.h"
#include "store/ui/folder_list.h"
#include "store/unread_list.h"
#include "transfer/account_menu_lists.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace zora {

namespace {

// The three numbers here index MessageTexts and the two on the next line index LanguageTexts; the
// tables are separate, so a number fits only its own.
constexpr std::size_t kFailureText = 2, kOutOfDateText = 37, kNewestText = 38;
constexpr std::size_t kNoActionEntry = 618, kExportDoneEntry = 624;

// The text has to be UTF-8, because fromStdString reads it so; exception texts elsewhere in these
// commands pass through fromLocal8Bit instead.
void Inform(QWidget* owner, const std::string& text, MessageKind kind = MessageKind::Information) {
    Modal().Message(owner, QString::fromStdString(InfoCaption), QString::fromStdString(text), kind);
}

// A page of the maker in the desktop's browser; only web addresses open.
void OpenMakerPage(const std::string& address) {
    // An empty address is passed over silently, so a command whose page has none does nothing.
    if (!address.empty()) OpenLinkOutside(QUrl(QString::fromStdString(address)), CustomBrowser{}, {});
}

} // namespace

void TForm1::Logout1Click() {
    // Comes first, so a refused logout has neither saved nor closed anything.
    if (RefuseWhileMailMoves()) return;
    // Nothing of the index may live only in memory when the lists go.
    if (MailHeadLoaded) {
        // A failed save ends the command here, so the startup never runs again while index changes
        // exist only in memory.
        try {
            SafeSaveMailHead();
        } catch (const std::exception& e) {
            ShowErrorMessage(
                QStringLiteral("The message index cannot be saved, so the profile stays open: ") +
                QString::fromLocal8Bit(e.what()));
            return;
        }
    }
    if (host_ != nullptr) host_->RunStartupAgain();
}

// Marking as read means emptying UnreadList. The file is written before tree and list are redrawn,
// so the window shows the new state only once it is stored.
void TForm1::Markallemailsasread1Click() {
    std::string failure;
    {
        // The lock spans copy, clearing, saving and the way back, so no other holder of UnreadLock
        // meets an emptied list that is then restored. The error is kept in failure and shown
        // after the block, since a message box opened here would hold the lock until the user
        // answers.
        LockGuard lock(UnreadLock);
        StringList before = UnreadList;
        UnreadList.Clear();
        try {
            SaveUnreadList();
        } catch (const std::exception& e) {
            // The marks stay as the file keeps them.
            UnreadList = std::move(before);
            failure = e.what();
        }
    }
    if (!failure.empty()) {
        ShowErrorMessage(QStringLiteral("The unread marks cannot be saved; every mail keeps its mark: ") +
                         QString::fromLocal8Bit(failure.c_str()));
        return;
    }
    // A failed rebuild is only reported: the marks are already saved, so the message list is still
    // filled anew.
    try {
        RebuildFolderTree();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    // The current folder with no search text keeps selection and scroll position; false keeps the
    // restored selection from starting Timer8, which would handle the mail again.
    FillMessageList(CurrentSettings()->CurrentFolder, "", false);
}

void TForm1::DateWindow1Click() {
    ChangeSettings([](Settings& s) { s.DateWindowVisible = !s.DateWindowVisible; });
    // Read back after the change, so that the menu's tick and the panel follow the stored value
    // and cannot drift apart.
    const bool visible = CurrentSettings()->DateWindowVisible;
    DateWindow1->setChecked(visible);
    Panel9->setVisible(visible);
    SaveSettingsOrShowError();
}

void TForm1::Filter1Click() {
    if (Form24 != nullptr) {
        // The actions "move" and "copy" take a folder as their parameter.
        QComboBox& parameter = *Form24->ComboBox3;
        // currentIndex is -1 while no action is chosen, and the box then gets the no-action text.
        // An action of 2 or more leaves the parameter as it stands.
        const int action = Form24->ComboBox2->currentIndex();
        if (action == 0 || action == 1) {
            parameter.clear();
            parameter.addItems(FillFolderList());
            parameter.setCurrentIndex(0);
        } else if (action < 0) {
            parameter.clear();
            parameter.setEditText(QString::fromStdString(LanguageTexts[kNoActionEntry]));
        }
    }
    if (Form15 == nullptr) return;
    // The rules are loaded before the window appears, so a reopened list does not flash old ones.
    // The raise is for a window that is already open, which show alone would leave behind others.
    Form15->LoadFilterRules();
    Form15->show();
    Form15->raise();
}

void TForm1::Help1Click() {
    OpenMakerPage(ReadMakerAddresses(ProgramFolder).HelpPage);
}

void TForm1::Forum1Click() {
    OpenMakerPage(ReadMakerAddresses(ProgramFolder).ForumPage);
}

void TForm1::Image1Click() {
    OpenMakerPage(ReadMakerAddresses(ProgramFolder).HomePage);
}

// The collected addresses stay whatever AutofillAddresses says: emptying
// them here would let the next save wipe "Address.dat".
void TForm1::RegisterZoraMail2Click() {
    OpenNewMailEditor("", ReadMakerAddresses(ProgramFolder).RegisterAddress, RegisterSubject(), kRegisterBody,
                      "", this);
}

void TForm1::FailureReport1Click() {
    // Both facts about the automatic check come from this one settings object, so a change between
    // two calls cannot mix them.
    const auto settings = CurrentSettings();
    FailureReportFacts facts;
    facts.AutoCheck = settings->AutoCheckEnabled;
    facts.AutoCheckInterval = settings->AutoCheckInterval;
    facts.Accounts = AccountSummary();
    // Only whether a login password is set goes into the facts, not the password itself.
    facts.Encrypted = !LoginPassword.empty();
    facts.BrowserVersion = qWebEngineVersion();
    // StrictMode makes QUrl reject malformed text instead of mending it, so FailureReportUrl has
    // to deliver its facts already percent-encoded.
    const QUrl url(
        QString::fromStdString(FailureReportUrl(ReadMakerAddresses(ProgramFolder).ContactAddress, facts)),
        QUrl::StrictMode);
    // Handed to the desktop directly, because OpenMakerPage takes web addresses only.
    QDesktopServices::openUrl(url);
}

void TForm1::Checkforupdates1Click() {
    const VersionCheckSettings settings = ReadVersionCheckSettings(ProgramFolder);
    // Qt stacks override cursors, so this one needs exactly one restore. That comes before the
    // switch, or the message boxes would open under the wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const VersionPageResult page = FetchVersionPage(VersionPageUrl(settings));
    QApplication::restoreOverrideCursor();
    switch (page.Reply) {
    case VersionReply::Current:
        Inform(this, MessageTexts[kNewestText]);
        break;
    case VersionReply::OutOfDate:
        if (Modal().Question(this, QString::fromStdString(QuestionCaption),
                             QString::fromStdString(MessageTexts[kOutOfDateText]))) {
            // A yes opens both pages, each on its own: if one address is empty, the other still
            // opens.
            OpenMakerPage(ReadMakerAddresses(ProgramFolder).HomePage);
            OpenMakerPage(settings.DownloadPage);
        }
        break;
    case VersionReply::NotAVersion:
        Inform(this, MessageTexts[kFailureText] + "\n" + page.Error, MessageKind::Error);
        break;
    }
}

void TForm1::html1Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.empty()) {
        Inform(this, "No mail is selected, so nothing was exported.");
        return;
    }
    const std::optional<QString> chosen =
        Modal().ChooseSaveFile(this, QStringLiteral("Export eMails"), QStringLiteral("html (*.html)"));
    // No value means the dialog was cancelled; the command ends without a message.
    if (!chosen) return;
    AttachmentSaveBox report(this);
    const ExportResult result = ExportRowsAsHtml(rows, chosen->toStdString(), report);
    // The success text needs at least one written file and no failure: 3 written and 0 failed
    // gives it, 2 written and 1 failed does not, and neither does 0 written. The count and each
    // failed mail follow on lines of their own.
    std::string text = result.Written > 0 && result.Failed.empty()
                           ? LanguageTexts[kExportDoneEntry]
                           : std::string("Not every mail was exported.");
    text += "\n" + std::to_string(result.Written) + " file(s) written.";
    for (const std::string& failed : result.Failed)
        text += "\nNot written: " + failed;
    Inform(this, text, result.Failed.empty() ? MessageKind::Information : MessageKind::Error);
}

} // namespace zora

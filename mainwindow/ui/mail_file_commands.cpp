// The commands that move mail between the store and files: print, export
// as message files, import of message files; the statistics and the source
// window.

#include "compose/answer_page.h"
#include "compose/template_expander.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/errors.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/string_list.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "mainwindow/mail_export.h"
#include "mainwindow/mail_statistics.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/print_page.h"
#include "mainwindow/ui/about_box.h"
#include "mainwindow/ui/donation_dialog.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_source_window.h"
#include "mainwindow/ui/statistics_window.h"
#include "platform/ui/mail_browser.h"
#include "platform/ui/url_text_view.h"
#include "store/folder_tree.h"
#include "store/stored_message.h"
#include "store/ui/attachment_save_box.h"
#include "store/ui/move_to_picker.h"
#include "transfer/account_list.h"
#include "transfer/eml_import.h"

#include <fstream>
#include <iterator>

#include <QAction>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QTreeView>

namespace zora {

Q_LOGGING_CATEGORY(lcMailFiles, "zora.mailfiles")

namespace {

constexpr std::size_t kExportDoneEntry = 624;

// Binary mode keeps the bytes and line ends as they are on disk. A file that cannot be opened
// gives an empty string, not an exception.
std::string ReadWholeFile(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Inform(QWidget* owner, const std::string& text) {
    Modal().Message(owner, QString::fromStdString(InfoCaption), QString::fromStdString(text),
                    MessageKind::Information);
}

// A null window is one that does not exist at the time of the click, and the command then does
// nothing. Raising also brings forward a window that is already open but covered.
void ShowNonModal(QWidget* window) {
    if (window == nullptr) return;
    window->show();
    window->raise();
}

} // namespace

void TForm1::BuildFileAndHelpCommands() {
    // File2, Import1, View1 and N8 must exist before this runs. The export submenu is made first
    // because eml1 is added to it, and BuildMenuCommands later adds html1 to the same submenu.
    ExporteMails1 = Named(File2->addMenu(QStringLiteral("Export eMails")), "ExporteMails1");
    Print2 = Named(File2->addAction(QStringLiteral("Print")), "Print2");
    eml1 = Named(ExporteMails1->addAction(QStringLiteral("eml")), "eml1");
    Importeml1 = Named(Import1->addAction(QStringLiteral("Import eml")), "Importeml1");
    ViewSource1 = Named(View1->addAction(QStringLiteral("View source")), "ViewSource1");
    N9 = Named(N8->addAction(QStringLiteral("?")), "N9");
    MakeaDonation1 = Named(N8->addAction(QStringLiteral("Make a Donation")), "MakeaDonation1");
    Stats1 = Named(N8->addAction(QStringLiteral("Statistics")), "Stats1");
    connect(Print2, &QAction::triggered, this, &TForm1::Print1Click);
    connect(eml1, &QAction::triggered, this, &TForm1::eml1Click);
    connect(Importeml1, &QAction::triggered, this, &TForm1::Importeml1Click);
    connect(ViewSource1, &QAction::triggered, this, &TForm1::ViewSource1Click);
    connect(Stats1, &QAction::triggered, this, &TForm1::Stats1Click);
    // The form pointer is read at the click, not when the menu is built, so a window created later
    // is still found.
    connect(MakeaDonation1, &QAction::triggered, this, [] { ShowNonModal(Form14); });
    connect(N9, &QAction::triggered, this, [] { ShowNonModal(InfoForm); });
}

// Builds a page from the print template and the mail as currently shown, writes it to the user
// folder and loads it into the browser view. The method itself only leaves PrintPending set.
void TForm1::Print1Click() {
    // The page is made from CurrentMail, which is a single mail, so no selection or several
    // selected rows end the command.
    if (ListView3->selectionModel()->selectedRows().size() != 1) return;
    TMailAccount account;
    GetAccountByName(CurrentMail.Account, account);
    TTemplate expanded;
    ExpandTemplate(PrintTemplateText(), account, CurrentMail, expanded);
    const bool plainView = Viewasplaintext1->isChecked();
    // The content follows the view in use: the text box's plain text, or the body of the HTML file
    // the browser shows. Only the inner part of the body is taken because it is placed inside
    // another page.
    const std::string content = plainView ? RichEdit1->toPlainText().toStdString()
                                          : BodyInnerHtml(ReadWholeFile(EmbeddedWB1->ShownFile()));
    const std::string path = UserFolder + "MailP.html";
    try {
        StringList page;
        page.SetText(BuildPrintPage(expanded, content, plainView));
        page.SaveToFile(path);
    } catch (const FileError& e) {
        // Returning here leaves both flags below untouched, so a page that was not written does
        // not leave a print pending.
        ShowErrorMessage(QStringLiteral("The print page cannot be written: ") +
                         QString::fromLocal8Bit(e.what()));
        return;
    }
    // Both flags are set before ShowFile, so they already hold when the browser begins to load the
    // page.
    InternalPreviewNavigation = true;
    PrintPending = true;
    const bool remoteAllowed = ApplyRemoteContentPolicy(CurrentMail);
    EmbeddedWB1->ShowFile(QString::fromStdString(path), {QString::fromStdString(UserFolder + "temp")},
                          remoteAllowed);
    // The print page is shown in the browser even for a mail read as plain text, so the text box
    // has to give up its place.
    EmbeddedWB1->show();
    RichEdit1->hide();
}

void TForm1::eml1Click() {
    const std::optional<QString> chosen =
        Modal().ChooseSaveFile(this, QStringLiteral("Export eMails"), QStringLiteral("eml (*.eml)"));
    if (!chosen) return;
    const ExportResult result = ExportRowsAsEml(SelectedRows(), chosen->toStdString());
    std::string text = result.Written > 0 ? LanguageTexts[kExportDoneEntry] : "No mail was exported.";
    text += "\n" + std::to_string(result.Written) + " file(s) written.";
    for (const std::string& failed : result.Failed)
        text += "\nNot written: " + failed;
    Inform(this, text);
}

void TForm1::Importeml1Click() {
    const QStringList files =
        Modal().ChooseOpenFiles(this, QStringLiteral("Import eml"), QStringLiteral("eml (*.eml)"));
    if (files.isEmpty()) return; // nothing chosen: nothing happened
    TForm9 local(this);
    // The shared picker is preferred when it exists; otherwise the local one serves for this call
    // and is destroyed on return.
    TForm9& picker = Form9 != nullptr ? *Form9 : local;
    const std::string folder = picker.ChooseFolder();
    if (folder.empty()) return; // the folder question cancelled: nothing is filed
    int imported = 0;
    std::string failures;
    AttachmentSaveBox attachments(this);
    for (const QString& file : files) {
        // A file that is gone since it was chosen is skipped, counting neither as imported nor as
        // failed.
        if (!QFile::exists(file)) continue;
        // The try block sits inside the loop so that one unreadable file does not stop the rest.
        // Of three files with one failing, the closing message says 2 imported and adds the failed
        // path with its reason.
        try {
            ImportEmlFile(file.toStdString(), folder, attachments);
            ++imported;
        } catch (const std::exception& e) {
            qCWarning(lcMailFiles) << "Cannot import" << file << e.what();
            failures += "\n" + file.toStdString() + ": " + e.what();
        }
    }
    // Tree and list are refreshed once after the whole run, not per file, and also when some
    // imports failed.
    RebuildFolderTree();
    FillMessageList(CurrentSettings()->CurrentFolder, "", false);
    Inform(this, MessageTexts[13] + "\n" + std::to_string(imported) + " mail(s) imported." + failures);
}

void TForm1::ViewSource1Click() {
    if (Form23 == nullptr) return;
    std::string text;
    try {
        text = ReadStoredMessageRaw(CurrentMail);
    } catch (const std::exception& e) {
        // The error text takes the place of the source, so the window opens either way and the
        // user sees the reason there.
        text = std::string("The stored mail cannot be read: ") + e.what();
    }
    Form23->ShowSource(CurrentMail.Subject, text);
}

void TForm1::Stats1Click() {
    if (Form16 == nullptr) return;
    std::vector<StatisticsAccount> accounts;
    // The bound is the highest valid index, not a count, hence the "<=".
    for (int i = 0; i <= AccountHighIndex(); ++i) {
        TMailAccount account;
        GetAccountByIndex(i, account);
        accounts.push_back({account.Name, account.Address});
    }
    Form16->ShowRows(StatisticsRows(accounts, IsAccountSentFolder, NowDayCount()));
    Form16->show();
    Form16->raise();
}

} // namespace zora

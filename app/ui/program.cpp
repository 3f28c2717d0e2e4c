/*
 * Creates the program's windows, runs the two start-up stages and the event loop, then takes
 * everything down again. Run prepares the shared globals and calls CreateWindows, where Create
 * notes a destroyer for each window it makes, so that DestroyWindows can undo just what was built.
 * A stage that fails is reported and the start goes on, while an exception from elsewhere in
 * CreateWindows ends the program with code 1. A cancelled login travels through LoginPassword and
 * terminateRequested_.
 */
#include "app/ui/program.h"

#include "addressbook/ui/contact_editor.h"
#include "addressbook/ui/contact_picker.h"
#include "addressbook/ui/contacts_window.h"
#include "addressbook/ui/group_editor.h"
#include "addressbook/ui/im_contacts.h"
#include "addressbook/ui/mail_groups_window.h"
#include "app/ui/settings_windows.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/due_reminders.h"
#include "calendar/ui/entry_editor.h"
#include "calendar/ui/entry_list.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/document_properties.h"
#include "compose/ui/viewer_window.h"
#include "core/core_globals.h"
#include "core/ui/image_strip.h"
#include "core/ui/main_input_box.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_dialog.h"
#include "core/ui/splash_window.h"
#include "feeds/ui/nf_form.h"
#include "filters/filter_hooks.h"
#include "filters/ui/filter_list_window.h"
#include "filters/ui/filter_rule_editor.h"
#include "mainwindow/ui/about_box.h"
#include "mainwindow/ui/attachment_question.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/command_line_actions.h"
#include "mainwindow/ui/donation_dialog.h"
#include "mainwindow/ui/folder_chooser.h"
#include "mainwindow/ui/log_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "mainwindow/ui/message_source_window.h"
#include "mainwindow/ui/statistics_window.h"
#include "mainwindow/ui/ticker_window.h"
#include "mainwindow/ui/tips_window.h"
#include "store/ui/folder_dialog.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/move_to_picker.h"
#include "store/ui/search_window.h"
#include "transfer/ui/account_dialog.h"
#include "transfer/ui/account_wizard.h"
#include "transfer/ui/password_prompt.h"
#include "transfer/ui/send_report.h"
#include "transfer/ui/server_preview_window.h"

#include <filesystem>

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QTimer>
#include <QToolButton>

namespace zora {

int RunMainRoutine(const ProgramOptions& options) {
    return Program(options).Run();
}

namespace {
// Folder and name are joined directly, so the folder has to end with its separator.
std::string Resource(const std::string& name) {
    return ResourceFolder(name) + name;
}
} // namespace

// The destroyer keeps a reference to the global pointer itself, which must outlive the Program
// object. If the constructor throws, no destroyer is noted and the global stays unchanged.
template <typename T>
void Program::Create(T*& global) {
    global = new T;
    destroyers_.push_back([&global] {
        delete global;
        global = nullptr;
    });
}

// QCoreApplication::quit has no effect before the event loop runs. The flag covers that time: Run
// sees it and does not enter the loop.
void Program::Terminate() {
    terminateRequested_ = true;
    QCoreApplication::quit();
}

// The stage is passed as a member pointer so that both stages share one error report, and so that
// the check below can tell which of them ran.
void Program::RunStage(void (Program::*stage)()) {
    try {
        (this->*stage)();
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    // Stage one ended before a profile folder was chosen: nothing can be
    // loaded or saved, so the start ends as after a cancelled login.
    if (stage == &Program::StartupPart1 && !profileOpened_ && LoginPassword != ExitMarker) {
        LoginPassword = ExitMarker;
        Terminate();
    }
}

// The order counts. Form1 comes first because later steps fill its image lists and connect other
// windows to it, and because the first window created is the last destroyed.
void Program::CreateWindows() {
    Create(Form1);
    Form1->SetHost(this);
    ListenForLaterStarts();
    Create(Form22);
    Create(Form30);
    Create(Form29);
    Create(Form13);
    Create(Form20);
    Create(Form28);

    // Form3 is made without Create because it must go as soon as the start is over, long before
    // the other windows; Run deletes it. A missing picture file only leaves the splash without its
    // picture.
    Form3 = new TForm3;
    const std::string splash = Resource("SplashScreen.jpg");
    if (std::filesystem::exists(splash)) Form3->LoadPicture(splash);
    Form3->ShowAndPaint();

    LoadImageStrip(Form1->ImageList1, Resource("IM1.bmp"), 16, 16);
    // This pointer leads into Form1, so it is valid only as long as Form1 exists.
    EditorPriorityImages = &Form1->ImageList1;
    Form1->MessageList->SetImages(Form1->ImageList1);
    Form1->TreeView1->SetImages(Form1->ImageList1);
    LoadImageStrip(Form1->ImageList2, Resource("IM2.bmp"), 24, 24);
    LoadImageStrip(Form1->ImageList3, Resource("IM3.bmp"), 16, 16);
    LoadImageStrip(Form1->ImageList4, Resource("IM4.bmp"), 16, 16);
    LoadImageStrip(Form1->ToolbarImages, Resource("IM6.bmp"), 16, 16);
    Form1->ShowToolbarImages();
    Form1->CheckRun->ShowCheckIdle(); // the check button's image came with the strip

    Create(Form24);
    Create(Form25);
    Create(Form26);
    QApplication::setApplicationName(QStringLiteral("Zora-Mail"));

    Create(Form10);
    Create(Form17);
    Create(Form21);
    Create(ZViewer);
    Create(Form8);
    Create(Form11);
    Create(Form12);
    Create(Form4);
    Create(Form5);
    Create(Form6);
    Form1->SetPasswordPrompt(Form6);
    Create(Form7);
    Create(Form9);
    Create(Form15);
    InstallFilterHooks();
    Create(IMContacts);
    Create(emPrw);
    Form1->SetServerPreview(emPrw);
    Create(Form2);
    SetOptionsActions(&ProgramSettings());
    // Stage one runs in the middle of the window creation: it can use the windows made above, but
    // those below do not exist yet.
    RunStage(&Program::StartupPart1);
    Form2->FillFontLists();
    Create(Form16);
    Create(Form18);
    Create(Form19);
    Create(Form27);
    Create(Form23);
    Create(MInfo);
    Form1->ServeTicker(*MInfo);

    // After a cancelled login the remaining windows and stage two are left out. DestroyWindows
    // copes with this, since it only knows the windows that were created.
    if (LoginPassword == ExitMarker) return;
    Create(Form14);
    Create(ZEditor);
    Create(NFForm);
    NFForm->SetImages(Form1->ImageList1);
    // The callbacks reach Form1 through its global when they are called. NFForm is created later
    // and so destroyed earlier, which keeps Form1 available to them.
    NFForm->ShowTicker = [] { Form1->ShowNewMailTicker(); };
    NFForm->OpenMailLink = [](const QUrl& url) {
        CommandLineActions().OpenMailtoEditor(url.toString(QUrl::FullyEncoded).toStdString());
    };
    Create(InfoForm);
    RunStage(&Program::StartupPart2);
    // The first pass is over also when stage two ended early: a logout then shows the login window.
    FirstStart = false;
    // Released as the last step, when the windows and both stages are done; a cancelled login
    // returns before it.
    Form1->HoldHandOvers(false);
}

// Going backwards removes each window before the older ones it may refer to, such as Form1 with
// its image lists.
void Program::DestroyWindows() {
    for (auto it = destroyers_.rbegin(); it != destroyers_.rend(); ++it)
        (*it)();
    destroyers_.clear();
}

// Sets the globals before the first window is built, because Resource and the start-up stages may
// already depend on them.
int Program::Run() {
    ProgramFolder = options_.programFolder;
    InstallFolder = options_.installFolder;
    UserFolder = ProgramFolder;
    FirstStart = true;
    SplashStepsShown = false;
    LoginPassword.clear();
    // Otherwise Qt would end the event loop when the last visible window closes; now the program
    // ends only through an explicit quit.
    QApplication::setQuitOnLastWindowClosed(false);
    const QString icon = QString::fromStdString(Resource("ZoraMail.png"));
    if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));

    std::string failure;
    try {
        CreateWindows();
    } catch (const std::exception& e) {
        // The text is copied because the exception is gone after the handler. The message itself
        // waits until the splash has been deleted.
        failure = e.what();
    }
    // The splash goes whatever happened; a later stage one finds none.
    delete Form3;
    Form3 = nullptr;

    int code = 0;
    if (!failure.empty()) {
        ShowErrorMessage(QString::fromLocal8Bit(failure.c_str()));
        // A start that failed returns 1. One that was asked to terminate keeps code 0 and skips
        // both the main window and the event loop.
        code = 1;
    } else if (!terminateRequested_) {
        Form1->show();
        // The account wizard of a profile without accounts opened during the start: it stays in front.
        if (Form29->isVisible()) {
            Form29->raise();
            Form29->activateWindow();
        }
        // A zero timer fires only once the event loop is running, so the callback finds the main
        // window already shown. Form1 as its context cancels the call if the window is destroyed
        // first.
        if (options_.afterStart) QTimer::singleShot(0, Form1, options_.afterStart);
        code = QApplication::exec();
    }
    // The clean-up is reached after a failed or cancelled start too. The hand-over file goes
    // first, so that later starts are no longer directed here while the windows are being
    // destroyed.
    RemoveHandOverFile();
    DestroyWindows();
    return code;
}

} // namespace zora

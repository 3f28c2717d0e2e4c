#include "app/ui/program.h"

#include "addressbook/ui/form11.h"
#include "addressbook/ui/form12.h"
#include "addressbook/ui/form22.h"
#include "addressbook/ui/form4.h"
#include "addressbook/ui/form5.h"
#include "addressbook/ui/im_contacts.h"
#include "calendar/ui/form18.h"
#include "calendar/ui/form19.h"
#include "calendar/ui/form20.h"
#include "calendar/ui/form27.h"
#include "compose/ui/form25.h"
#include "compose/ui/zeditor.h"
#include "compose/ui/zviewer.h"
#include "core/core_globals.h"
#include "core/ui/form2.h"
#include "core/ui/form3.h"
#include "core/ui/form30.h"
#include "core/ui/image_strip.h"
#include "core/ui/modal_windows.h"
#include "feeds/ui/nf_form.h"
#include "filters/ui/form15.h"
#include "filters/ui/form24.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/ui/form13.h"
#include "mainwindow/ui/form14.h"
#include "mainwindow/ui/form16.h"
#include "mainwindow/ui/form21.h"
#include "mainwindow/ui/form23.h"
#include "mainwindow/ui/form26.h"
#include "mainwindow/ui/form8.h"
#include "mainwindow/ui/info_form.h"
#include "mainwindow/ui/message_list_model.h"
#include "mainwindow/ui/minfo.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/form10.h"
#include "store/ui/form7.h"
#include "store/ui/form9.h"
#include "transfer/ui/em_prw.h"
#include "transfer/ui/form17.h"
#include "transfer/ui/form28.h"
#include "transfer/ui/form29.h"
#include "transfer/ui/form6.h"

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

template <typename T>
void Program::Create(T*& global) {
    global = new T;
    destroyers_.push_back([&global] {
        delete global;
        global = nullptr;
    });
}

void Program::Terminate() {
    terminateRequested_ = true;
    QCoreApplication::quit();
}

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

void Program::CreateWindows() {
    Create(Form1);
    Form1->SetHost(this);
    Create(Form22);
    Create(Form30);
    Create(Form29);
    Create(Form13);
    Create(Form20);
    Create(Form28);

    Form3 = new TForm3;
    const std::string splash = ProgramFolder + "SplashScreen.jpg";
    if (std::filesystem::exists(splash)) Form3->LoadPicture(splash);
    Form3->ShowAndPaint();

    LoadImageStrip(Form1->ImageList1, ProgramFolder + "IM1.bmp", 16, 16);
    Form1->MessageList->SetImages(Form1->ImageList1);
    Form1->TreeView1->SetImages(Form1->ImageList1);
    LoadImageStrip(Form1->ImageList2, ProgramFolder + "IM2.bmp", 24, 24);
    LoadImageStrip(Form1->ImageList3, ProgramFolder + "IM3.bmp", 16, 16);
    LoadImageStrip(Form1->ImageList4, ProgramFolder + "IM4.bmp", 16, 16);
    LoadImageStrip(Form1->ToolbarImages, ProgramFolder + "IM6.bmp", 16, 16);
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
    Create(IMContacts);
    Create(emPrw);
    Create(Form2);
    RunStage(&Program::StartupPart1);
    Create(Form16);
    Create(Form18);
    Create(Form19);
    Create(Form27);
    Create(Form23);
    Create(MInfo);

    if (LoginPassword == ExitMarker) return;
    Create(Form14);
    Create(ZEditor);
    Create(NFForm);
    Create(InfoForm);
    RunStage(&Program::StartupPart2);
    // The first pass is over also when stage two ended early: a logout then shows the login window.
    FirstStart = false;
}

void Program::DestroyWindows() {
    for (auto it = destroyers_.rbegin(); it != destroyers_.rend(); ++it)
        (*it)();
    destroyers_.clear();
}

int Program::Run() {
    ProgramFolder = options_.programFolder;
    UserFolder = ProgramFolder;
    FirstStart = true;
    SplashStepsShown = false;
    LoginPassword.clear();
    QApplication::setQuitOnLastWindowClosed(false);
    const QString icon = QString::fromStdString(ProgramFolder + "ZoraMail.png");
    if (QFile::exists(icon)) QApplication::setWindowIcon(QIcon(icon));

    std::string failure;
    try {
        CreateWindows();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The splash goes whatever happened; a later stage one finds none.
    delete Form3;
    Form3 = nullptr;

    int code = 0;
    if (!failure.empty()) {
        ShowErrorMessage(QString::fromLocal8Bit(failure.c_str()));
        code = 1;
    } else if (!terminateRequested_) {
        Form1->show();
        if (options_.afterStart) QTimer::singleShot(0, Form1, options_.afterStart);
        code = QApplication::exec();
    }
    DestroyWindows();
    return code;
}

} // namespace zora

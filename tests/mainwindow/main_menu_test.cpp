// The menu bar and the toolbar of the main window: their order, the options
// password in front of the option windows, the guard of the logout, the Help
// menu's mails and update check, "Mark all emails as read", the date window
// and the template menus read from "Template.dat".

#include "addressbook/address_file.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/ui/main_input_box.h"
#include "core/user_templates.h"
#include "core/version_check.h"
#include "mainwindow/maker_addresses.h"
#include "mainwindow/maker_links.h"
#include "mainwindow/ui/check_run_controls.h"
#include "mainwindow/update_check.h"
#include "store/unread_list.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/http_responder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/url_catcher.h"

#include <filesystem>

#include <QAction>
#include <QBoxLayout>
#include <QDesktopServices>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrlQuery>

namespace zora {
namespace {

using Names = std::vector<std::string>;

// An entry that opens a submenu is known by the object name of its QMenu, a plain entry by the
// name of its own action; so "Import1" in the list of File2 is the submenu. The names keep the
// order of actions(), and an entry without a name gives an empty string, so comparing whole lists
// finds missing, extra, moved and unnamed entries alike.
Names ItemNames(const QMenu& menu) {
    Names names;
    for (const QAction* item : menu.actions())
        names.push_back(
            (item->menu() != nullptr ? item->menu()->objectName() : item->objectName()).toStdString());
    return names;
}

// Gives each test its own profile folder and a main window that is really on screen. Settings,
// lists and folders of the program are globals, so a test that fills one beyond what TearDown
// clears has to put it back itself.
class MainMenuTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Set before the window is built, so that the window and the menu commands read and write
        // their files, such as "UnRead.dat" and "Template.dat", in the temporary folder.
        UserFolder = profile_.path() + "/";
        form_ = std::make_unique<TForm1>();
        form_->SetHost(&host_);
        form_->resize(900, 600);
        form_->show();
        // Tests of geometry and isVisible() need an exposed window, because a child widget counts
        // as visible only while its parents are shown. If the wait fails, the fatal assertion
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override {
        // URL handlers are registered for the whole process while urls_ dies with the fixture, so
        // they are taken out here for every test, whether or not it called CatchUrls.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        DeleteOpenedWindows();
        TemplateList.Clear();
        WindowTest::TearDown();
    }
    // Sends URLs the program opens to urls_ instead of the desktop's browser or mail program. Qt
    // finds the slot by the name "Open" at run time, so renaming it there would not fail to
    // compile here. Call this before triggering a command that opens a URL.
    void CatchUrls() {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &urls_, "Open");
    }
    // Text of the newest box that was asked. At least one request must have been recorded, since
    // back() on an empty list is undefined.
    std::string LastText() { return Answers().Requests().back().text.toStdString(); }

    test::TempDir profile_;
    test::Host host_;
    test::UrlCatcher urls_;
};

TEST_F(MainMenuTest, TheMenuBarAndItsMenusStandInTheirOrder) {
    Names top;
    // Each top entry is taken to have a menu; one without would give a null pointer here.
    for (const QAction* menu : form_->menuBar()->actions())
        top.push_back(menu->menu()->objectName().toStdString());
    EXPECT_EQ(top, (Names{"File2", "CheckMail2", "Edit1", "Search2", "View1", "PIM1", "Options4", "N8"}));
    const std::pair<QMenu*, Names> menus[] = {
        {form_->File2, {"NewMail2", "Import1", "ExporteMails1", "Print2", "Online1", "Logout1", "Exit2"}},
        {form_->Import1, {"Importeml1", "ImportContacts2", "Importcsv1"}},
        {form_->ExporteMails1, {"html1", "eml1"}},
        {form_->CheckMail2,
         {"Account1", "Accountwithheader1", "Checkallaccounts1", "Autocheckmail1", "Log1"}},
        {form_->Edit1,
         {"SendAgain3", "DeleteMail2", "Replay1", "Replayall1", "Forward3", "Markallemailsasread1",
          "Selectall1"}},
        {form_->Search2, {"Search3", "SearchMailsfrom1", "SearcheMailsrecievedfrom1"}},
        {form_->View1, {"Viewasplaintext1", "ViewSource1", "DateWindow1", "ShowContacts1", "Design1"}},
        {form_->PIM1, {"Contacts2", "Groups2", "Calendar1", "NewsFeeds1"}},
        {form_->Options4, {"Options5", "Accounts1", "Newaccount1", "Filter1"}},
        {form_->N8,
         {"N9", "Help1", "Forum1", "RegisterZoraMail2", "FailureReport1", "MakeaDonation1",
          "Checkforupdates1", "Stats1"}},
    };
    for (const auto& [menu, names] : menus)
        EXPECT_EQ(ItemNames(*menu), names) << menu->objectName().toStdString();
    EXPECT_EQ(form_->CheckRun->CheckMail2, form_->CheckMail2); // the check run enables the menu it is in
}

TEST_F(MainMenuTest, TheToolbarStandsInItsOrderWithTheSearchAtTheRightEnd) {
    Names order;
    // The names sit on the widgets the toolbar holds for its actions, not on the actions, hence
    // the way through widgetForAction.
    for (QAction* item : form_->ToolBar1->actions())
        order.push_back(form_->ToolBar1->widgetForAction(item)->objectName().toStdString());
    EXPECT_EQ(order, (Names{"ToolButton1", "ToolButton8", "ToolButton11", "ToolButton2", "ToolButton3",
                            "ToolButton6", "ToolButton4", "ToolButton9", "ToolButton5", "ToolButton12",
                            "ToolButton10", "ToolButton13", "TntToolButton5", "ToolButton14",
                            "TntToolButton1", "TntToolButton2"}));
    // One width below and one above the 900 pixels of SetUp, so that a search panel that stays at
    // a fixed place fails in at least one of them. The short wait lets the resize and the layout
    // events be handled before the geometry is read.
    for (const int width : {700, 1200}) {
        form_->resize(width, 600);
        QTest::qWait(50);
        const int searchRight = form_->Panel11->geometry().right();
        // QRect::right() is x + width - 1, so in a Panel6 of 700 pixels the search must end at
        // pixel 690 or further right.
        EXPECT_GE(searchRight, form_->Panel6->width() - 10) << width;
        EXPECT_GT(form_->Panel11->x(), form_->ToolBar1->geometry().right()) << width;
    }
    // A click into the box selects its text, so that typing replaces it.
    form_->TntEdit1->setText(QStringLiteral("old search"));
    // Leaves nothing selected, so a selection seen below can only come from the click. The check
    // waits up to a second because the selection may follow after the mouse events.
    form_->TntEdit1->deselect();
    QTest::mouseClick(form_->TntEdit1, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return form_->TntEdit1->selectedText() == "old search"; }, 1000));
}

TEST_F(MainMenuTest, TheOptionsPasswordOpensOnlyForTheRightTextAndOk) {
    struct Case {
        const char* name;
        bool enabled;
        std::function<void(TForm30&)> answer; // empty: no box may come
        bool passes;
    };
    // Builds an answer that types the text and presses the accepting button. The inner lambda
    // copies only the pointer, which stays valid because the texts are string literals.
    const auto type = [](const char* text) {
        return [text](TForm30& box) {
            box.TntEdit1->setText(QString::fromLatin1(text));
            box.TntBitBtn1->click();
        };
    };
    // "Sesame" against the stored "sesame" shows that case counts. The Escape row enters the right
    // text and still expects a refusal: the text alone is not enough without the button.
    const Case cases[] = {
        {"option off", false, {}, true},
        {"right password", true, type("sesame"), true},
        {"wrong password", true, type("Sesame"), false},
        {"empty password", true, type(""), false},
        {"Escape", true,
         [](TForm30& box) {
             box.TntEdit1->setText(QStringLiteral("sesame"));
             QTest::keyClick(&box, Qt::Key_Escape);
         },
         false},
    };
    for (const Case& c : cases) {
        ChangeSettings([&](Settings& s) {
            s.OptionsPasswordEnabled = c.enabled;
            s.OptionsPassword = "sesame";
        });
        // The answer has to be queued before the gate is called, because the modal box does not
        // return until it is answered. With the option off nothing is queued, as no box is
        // expected.
        if (c.answer) Answers().AnswerDialog([&](QDialog& box) { c.answer(static_cast<TForm30&>(box)); });
        const std::size_t before = Answers().Requests().size();
        EXPECT_EQ(form_->PasswordGatePassed(), c.passes) << c.name;
        // Compares the exact number of requests: one for the password box, none with the option
        // off. A wrong password that brought up an additional message would make it two.
        EXPECT_EQ(Answers().Requests().size(), before + (c.answer ? 1 : 0))
            << c.name << ": no message either";
    }
}

TEST_F(MainMenuTest, LogoutIsRefusedWhileAWorkerOrASendRuns) {
    for (const bool send : {false, true}) {
        {
            // The tokens count as a running worker or send for as long as they live. Each pass
            // creates just one of them, so both guards are tested apart, and the end of the block
            // destroys it. The casts to void give both branches of the conditional the same type.
            std::optional<WorkerToken> worker;
            std::optional<SendJobToken> job;
            send ? (void)job.emplace() : (void)worker.emplace();
            Answers().AnswerMessage();
            form_->Logout1->trigger();
            EXPECT_EQ(host_.logouts, 0) << send;
            EXPECT_EQ(LastText(), MessageTexts[34]) << send;
        }
    }
    form_->Logout1->trigger(); // nothing runs any more
    // The count covers the whole test, so 1 means that neither refused attempt reached the host.
    EXPECT_EQ(host_.logouts, 1);
}

TEST_F(MainMenuTest, MarkAllAsReadEmptiesTheMarksOrKeepsThemWhenTheFileCannotBeWritten) {
    const auto mark = [] {
        LockGuard lock(UnreadLock);
        // One mark takes four lines in the list, which is why a kept mark shows as a count of 4
        // further down. The lock is released when the lambda returns, before the menu command
        // runs.
        UnreadList.SetText("Subject\r\nann@example.org\r\n39800\r\nid-1\r\n");
    };
    mark();
    form_->Markallemailsasread1->trigger();
    {
        LockGuard lock(UnreadLock);
        EXPECT_EQ(UnreadList.Count(), 0u);
    }
    EXPECT_EQ(profile_.read("UnRead.dat"), "");

    // A folder where the file belongs: the save fails, memory stays as the file is.
    std::filesystem::remove(profile_.file("UnRead.dat"));
    // A directory cannot be opened as a file for writing, which makes the save fail without
    // depending on access rights.
    std::filesystem::create_directory(profile_.file("UnRead.dat"));
    mark();
    Answers().AnswerMessage();
    form_->Markallemailsasread1->trigger();
    {
        LockGuard lock(UnreadLock);
        EXPECT_EQ(UnreadList.Count(), 4u);
    }
    EXPECT_NE(LastText().find("every mail keeps its mark"), std::string::npos) << LastText();
    LockGuard lock(UnreadLock);
    // The failed save left the mark in a global list, so it is removed for the tests that follow.
    UnreadList.Clear();
}

TEST_F(MainMenuTest, TheDateWindowFollowsItsCheckMark) {
    // The window starts without the date panel: the first trigger shows it, the second hides it.
    // Check mark, panel and stored setting must agree after both.
    for (const bool visible : {true, false}) {
        form_->DateWindow1->trigger();
        EXPECT_EQ(form_->DateWindow1->isChecked(), visible);
        EXPECT_EQ(form_->Panel9->isVisible(), visible);
        EXPECT_EQ(CurrentSettings()->DateWindowVisible, visible);
    }
}

// The text is split after \x9F because a hex escape takes in all hex digits that follow, and the
// "e" of the name is one. The escaped marker belongs to the text of the second template.
TEST_F(MainMenuTest, TemplateMenusNameEveryTemplateOfTheFile) {
    // A name with "&", one in UTF-8, a text line that only looks like the
    // marker (kept escaped), and a marker on the last line without a name.
    profile_.write("Template.dat", "$$$&New Template$$$$&\r\nR&D\r\nText\r\n"
                                   "$$$&New Template$$$$&\r\nGr\xC3\xBC\xC3\x9F"
                                   "e\r\n\\$$$&New Template$$$$&\r\n"
                                   "$$$&New Template$$$$&\r\n");
    LoadTemplateList();
    form_->RebuildTemplateMenus();
    for (QMenu* menu : {form_->PopupMenu7, form_->PopupMenu8}) {
        QStringList captions;
        for (const QAction* item : menu->actions())
            captions << item->text();
        // Four marker lines give two entries: the escaped one starts no template and the one
        // without a name is dropped. "R&D" becomes "R&&D" because Qt takes a single "&" in a
        // caption as the mark of a shortcut key.
        EXPECT_EQ(captions, (QStringList{QStringLiteral("R&&D"), QStringLiteral("Grüße")}))
            << menu->objectName().toStdString();
    }
    EXPECT_EQ(form_->ToolButton2->menu(), form_->PopupMenu7);
    EXPECT_EQ(form_->ToolButton3->popupMode(), QToolButton::MenuButtonPopup);

    profile_.write("Template.dat", "");
    // Loading must replace the list, not add to it; otherwise the two templates from above would
    // keep the menus on the buttons.
    LoadTemplateList();
    form_->RebuildTemplateMenus();
    EXPECT_EQ(form_->ToolButton2->menu(), nullptr); // no arrow without a template
    EXPECT_EQ(form_->ToolButton3->menu(), nullptr);
}

TEST_F(MainMenuTest, FailureReportAndRegisterKeepTheCollectedAddresses) {
    ChangeSettings([](Settings& s) {
        s.AutofillAddresses = false;
        s.AutoCheckEnabled = true;
        // The "&" is there on purpose: put into the mail link without escaping, it would end the
        // BODY item and start a third one.
        s.AutoCheckInterval = "5 & more";
    });
    {
        LockGuard lock(UnreadLock);
        // The address list is guarded by UnreadLock too, the same lock as the unread marks.
        AddressList.SetText("kept@example.org\r\n");
    }
    CatchUrls();
    form_->FailureReport1->trigger();
    // Fatal, because front() below needs an element.
    ASSERT_EQ(urls_.urls.size(), 1);
    const QUrl mail = urls_.urls.front();
    EXPECT_EQ(mail.scheme(), "mailto");
    EXPECT_EQ(mail.path(), QString::fromStdString(ReadMakerAddresses(ProgramFolder).ContactAddress));
    const QUrlQuery query(mail);
    EXPECT_EQ(query.queryItems().size(), 2); // the "&" of the interval stays inside the body
    EXPECT_TRUE(query.queryItemValue(QStringLiteral("BODY"), QUrl::FullyDecoded)
                    .contains(QStringLiteral("Auto-Checkmail: True\r5 & more\r")));

    form_->RegisterZoraMail2->trigger();
    {
        LockGuard lock(UnreadLock);
        EXPECT_EQ(AddressList.Count(), 1u);
        AddressList.Clear();
    }
}

TEST_F(MainMenuTest, TheUpdateCheckTellsTheVersionPagesApart) {
    using R = VersionReply;
    // Taken from the program itself, so the cases for the current version stay right when the
    // version number changes.
    const std::string v(kProgramVersion);
    struct Case {
        const char* name;
        int status;
        std::string body;
        R reply;
    };
    const Case cases[] = {
        {"the version", 200, v, R::Current},
        {"with a line break", 200, v + "\r\n", R::Current},
        {"another version", 200, "99.1\n", R::OutOfDate},
        {"a page", 200, "<!DOCTYPE html><html><body>Sign in to the network</body></html>", R::NotAVersion},
        {"not found", 404, "<html><body>Not Found</body></html>", R::NotAVersion},
    };
    for (const Case& c : cases) {
        // A new server for each case, alive for one pass of the loop, answers with that status and
        // body.
        test::HttpResponder server(c.status, c.body);
        const VersionPageResult result = FetchVersionPage(server.BaseUrl() + "files/Version.html");
        EXPECT_EQ(result.Reply, c.reply) << c.name;
        // An error text must come exactly with NotAVersion; an outdated version is a valid answer
        // and leaves it empty.
        EXPECT_EQ(result.Error.empty(), c.reply != R::NotAVersion) << c.name << ": " << result.Error;
    }

    // The menu's boxes for each class, the server named by the installation's file.
    struct Shown {
        int status;
        std::string body;
        std::string text;
    };
    test::TempDir program;
    const std::string previous = ProgramFolder;
    // The menu command finds its server through a file in the program folder, so this global
    // points to a temporary folder until the end of the test.
    ProgramFolder = program.path() + "/";
    for (const Shown& s : {Shown{200, v + "\n", MessageTexts[38]}, Shown{200, "99.1", MessageTexts[37]},
                           Shown{404, "", MessageTexts[2]}, Shown{200, "<html></html>", MessageTexts[2]}}) {
        test::HttpResponder server(s.status, s.body);
        program.write(kVersionCheckFileName, "VersionServer=" + server.BaseUrl() + "\n");
        // An outdated version brings a question, here answered with no; the other replies bring a
        // plain message. The kind of answer queued must fit the box that comes.
        if (s.text == MessageTexts[37])
            Answers().AnswerQuestion(false);
        else
            Answers().AnswerMessage();
        form_->Checkforupdates1->trigger();
        // Only the beginning is compared, so the box may add details after the fixed text.
        EXPECT_EQ(LastText().substr(0, s.text.size()), s.text) << s.body;
    }
    ProgramFolder = previous;
}

} // namespace
} // namespace zora

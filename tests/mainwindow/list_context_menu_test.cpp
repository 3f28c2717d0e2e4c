// The message list's context menu and the attachment box's, on mails really
// stored: the views, the priority kept over a restart, the read marks with
// the folder's counter, the lists of senders, moving, and what an
// attachment's or a sender's hostile name can and cannot do.

#include "core/day_count.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/message_tables.h"
#include "mainwindow/ui/folder_chooser.h"
#include "store/ui/move_to_picker.h"
#include "store/unread_list.h"
#include "tests/mainwindow/stored_mail_window_fixture.h"
#include "tests/support/url_catcher.h"

#include <fstream>

#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace zora {
namespace {

// The sender goes into the header exactly as given, so a test can pass a malformed one. The
// subject is also the local part of the Message-ID, so mails of one test need different subjects
// to get different IDs. The date is the same for all of them.
std::string Mail(const std::string& subject, const std::string& from = "\"Bob Example\" <bob@example.test>") {
    return "From: " + from + "\r\nTo: alice@example.test\r\nSubject: " + subject + "\r\nMessage-ID: <" +
           subject + "@example.test>\r\nDate: Tue, 17 Mar 2026 11:00:00 +0000\r\n\r\nText of " + subject +
           "\r\n";
}

// Adds to the stored-mail window what the menu commands reach outside it: the desktop's URL
// opening, caught by desktop_, and the two dialogs behind the global pointers Form8 and Form9. The
// fixture owns both dialogs; the globals only borrow them between SetUp and TearDown.
class ListContextMenuTest : public test::StoredMailWindowTest {
protected:
    void SetUp() override {
        StoredMailWindowTest::SetUp();
        // Qt calls the named "Open" method of desktop_ instead of starting a real program. "file"
        // is included because executing an attachment hands a local file to the desktop.
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &desktop_, "Open");
        form8_ = std::make_unique<TForm8>();
        form9_ = std::make_unique<TForm9>();
        Form8 = form8_.get();
        Form9 = form9_.get();
        // The list is global and outlives a test, so it is emptied here and again in TearDown.
        BlackList = StringList();
    }
    void TearDown() override {
        // The dialogs themselves die later, with the fixture's members, so the globals are cleared
        // first and never point at a destroyed form.
        Form8 = nullptr;
        Form9 = nullptr;
        for (const char* scheme : {"http", "https", "file", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        BlackList = StringList();
        // The restart test leaves a password set, and a later test would otherwise write its index
        // with it.
        LoginPassword.clear();
        StoredMailWindowTest::TearDown();
    }

    // The folder has to be in the tree already, since its node is dereferenced directly.
    std::string Caption(const std::string& folder) const { return FindFolderNode(folder)->Caption; }
    // Finds the row by the mail's ID on each call, so a check still meets the right mail after the
    // list was refilled or reordered.
    const MessageRow& RowOf(const TMailFile& mail) const {
        return form_->MessageList->Row(form_->MessageList->RowOfId(mail.Id));
    }
    // Leaves exactly the given mails selected: the old selection is dropped first, then whole rows
    // are added one by one. The mails must be listed at that moment, as their rows are looked up
    // by ID.
    void SelectMails(std::initializer_list<const TMailFile*> mails) const {
        auto* selection = form_->ListView3->selectionModel();
        selection->clearSelection();
        for (const TMailFile* m : mails)
            selection->select(form_->MessageList->index(form_->MessageList->RowOfId(m->Id), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QString OpenMenuCaption(QAction* action) const {
        // The caption is brought up to date when the menu is about to show. The menu is never
        // opened here, so the signal is sent by hand before the text is read.
        emit form_->PopupMenu2->aboutToShow();
        return action->text();
    }
    // A program that writes how many arguments it got, and each, to a file beside it.
    std::string ArgumentRecorder() const {
        const std::string path = tools_.file("record.sh");
        // The script writes to a temporary name and renames it at the end, so a reader that sees
        // args.txt finds it complete. The unnamed stream is closed at the end of this statement,
        // before the script can be started.
        std::ofstream(path) << "#!/bin/sh\nout=\"$(dirname \"$0\")/args.txt\"\n"
                               "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$out.tmp\"\n"
                               "mv \"$out.tmp\" \"$out\"\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }
    // Gives the argument count first and then the arguments, one per line, or nothing if no
    // program reported within 10 seconds. The wait keeps the event loop running.
    std::vector<std::string> RecordedArguments() const {
        const std::string path = tools_.file("args.txt");
        if (!QTest::qWaitFor([&] { return std::filesystem::exists(path); }, 10000)) return {};
        std::vector<std::string> lines;
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        // Without this the next call would return at once with the arguments of the earlier run,
        // and a check that nothing was started would find the old file.
        std::filesystem::remove(path);
        return lines;
    }

    test::UrlCatcher desktop_;
    test::TempDir tools_;
    std::unique_ptr<TForm8> form8_;
    std::unique_ptr<TForm9> form9_;
};

TEST_F(ListContextMenuTest, TheMenusHoldTheirEntriesInOrder) {
    QStringList names;
    // Separators are left out, and an entry that opens a submenu is listed under the submenu's
    // name.
    for (QAction* a : form_->PopupMenu2->actions())
        if (!a->isSeparator()) names << (a->menu() != nullptr ? a->menu()->objectName() : a->objectName());
    EXPECT_EQ(names,
              QStringList({"Search1", "Priority1", "ShoeeMailtrafficwiththatperson1", "Addtocontacts1",
                           "Filter3", "Sendagain2", "Reply1", "Forward2", "Delete1", "Removecompletely1",
                           "MarkasRead1", "SaveAttachments1", "MoveTo1", "DeletefromServer1",
                           "Uploadonimapserver1", "Special1", "Bayes1", "Spam2", "Filter2"}));
    QStringList priorities;
    for (QAction* a : form_->Priority1->actions())
        priorities << a->objectName();
    // The order is 5, 4, 3, 1, 2, not strictly falling: N17 sets priority 1 and stands before N21,
    // which sets 2.
    EXPECT_EQ(priorities, QStringList({"N51", "N41", "N31", "N17", "N21"}));
    QStringList attachments;
    for (QAction* a : form_->PopupMenu3->actions())
        attachments << a->objectName();
    EXPECT_EQ(attachments, QStringList({"Save1", "Execute1", "Openwith1"}));
}

// The priority entries show the flags of the rows, not the toolbar's pictures at the same places.
TEST_F(ListContextMenuTest, ThePriorityEntriesShowTheRowsFlags) {
    // Makes 30 plain pictures whose hues lie 11 degrees apart. With offsets 0 and 5 no hue occurs
    // twice, neither within a strip nor across the two, so a picture from the wrong strip or the
    // wrong place shows as a wrong colour.
    const auto strip = [](int hueOffset) {
        QList<QPixmap> images;
        for (int i = 0; i < 30; ++i) {
            QPixmap image(16, 16);
            image.fill(QColor::fromHsv((hueOffset + i * 11) % 360, 255, 255));
            images.push_back(image);
        }
        return images;
    };
    // The strips must be in place before aboutToShow is sent, as the entries' icons are checked
    // after it.
    form_->ImageList1 = strip(0);
    form_->ImageList2 = strip(5);
    emit form_->PopupMenu2->aboutToShow();
    const auto color = [](const QIcon& icon) { return icon.pixmap(16, 16).toImage().pixelColor(8, 8); };
    const struct {
        QAction* action;
        int priority;
    } cases[] = {{form_->N51, 5}, {form_->N41, 4}, {form_->N17, 1}, {form_->N21, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(color(c.action->icon()),
                  form_->ImageList1[PriorityImageOf(c.priority)].toImage().pixelColor(8, 8))
            << c.action->objectName().toStdString();
    // Priority 3 is the normal one and has no picture, so its entry stays without an icon.
    EXPECT_TRUE(form_->N31->icon().isNull());
}

// The ages are chosen around the limits: the view that shows 5 rows loses the mail of 10 days, the
// one with 3 rows keeps 0, 1 and 2 days, and the one with 2 rows keeps 0 and 1. Two mails are
// answered, which leaves 4 of 6 unreplied.
TEST_F(ListContextMenuTest, TheViewsNarrowTheListByAgeAndState) {
    const double now = NowDayCount();
    const int ages[] = {0, 1, 2, 3, 9, 10};
    std::vector<TMailFile> mails;
    // The age is written into the stored record, because the Date header that Mail produces is
    // fixed.
    for (int age : ages)
        mails.push_back(test::FileMailText(Mail("Age" + std::to_string(age)), "Inbox\\", [&](TMailFile& r) {
            r.Date = now - age;
            r.Answered = age == 1 || age == 9;
        }));
    AppendUnread(mails[2]);
    AppendUnread(mails[5]);
    const struct {
        QAction* action;
        int rows;
        std::size_t status;
    } cases[] = {
        {form_->AlleMailsnewerthenDays1, 5, 619}, {form_->AlleMailsnewerthen1, 3, 619},
        {form_->AlleMailsnewerthen1day1, 2, 619}, {form_->AllunreadeMails1, 2, 619},
        {form_->AllunreplyedeMails1, 4, 619},     {form_->AlleMails1, 6, 706},
    };
    for (const auto& c : cases) {
        // Each view starts from the full folder again, so its count does not depend on the view
        // tried before it.
        form_->FillMessageList("Inbox\\", "", false);
        c.action->trigger();
        EXPECT_EQ(form_->MessageList->rowCount(), c.rows) << c.action->objectName().toStdString();
        EXPECT_EQ(form_->StatusText(0),
                  QString::number(c.rows) + QString::fromStdString(LanguageTexts[c.status]));
    }
}

TEST_F(ListContextMenuTest, APriorityIsKeptOverARestartWithAndWithoutAPassword) {
    for (const char* password : {"", "profile secret"}) {
        SCOPED_TRACE(*password ? "with a password" : "without a password");
        {
            // The second round uses the same profile, so the mails of the first are dropped. The
            // braces release the lock before new records are added.
            LockGuard lock(MailHeadLock);
            MailHeadList.Clear();
        }
        // Has to be set before the records are written, because the check on the file at the end
        // depends on it.
        LoginPassword = password;
        std::vector<TMailFile> mails;
        for (const char* subject : {"P1", "P2", "P3"})
            mails.push_back(test::ListMail(subject, 46000.25, "Inbox\\"));
        // Starts away from normal, so that choosing N31 later is a real change that has to reach
        // the file.
        mails[2].Priority = 1;
        for (TMailFile& m : mails)
            AddMailRecord(m, true);
        form_->FillMessageList("Inbox\\", "", false);
        SelectMails({&mails[0], &mails[1]});
        form_->N51->trigger();
        EXPECT_EQ(RowOf(mails[0]).PriorityImage, 21);
        EXPECT_EQ(RowOf(mails[1]).PriorityImage, 21);
        SelectMails({&mails[2]});
        EXPECT_EQ(RowOf(mails[2]).PriorityImage, 17);
        form_->N31->trigger(); // normal: no picture
        EXPECT_EQ(RowOf(mails[2]).PriorityImage, -1);

        // The next session reads the index from its file.
        ClearMailHeadList();
        // The list in memory has just been cleared, so the priorities looked up below can only
        // come from what was saved.
        LoadMailHeadList();
        // The first two were set together through N51; the third went from 1 back to 3.
        const int expected[] = {5, 5, 3};
        for (std::size_t i = 0; i < mails.size(); ++i) {
            TMailFile stored;
            ASSERT_TRUE(LookupMailRecord(mails[i].Id, FormatDayCount(mails[i].Date), mails[i].From,
                                         mails[i].Subject, mails[i].ToAddress, stored));
            EXPECT_EQ(stored.Priority, expected[i]) << mails[i].Subject;
        }
        const std::string file = profile_.read("MailHead.dat");
        // Compares two truths: the sender's text is missing from the file exactly when a password
        // is set. Without one the text is found and both sides are false; with one both are true.
        EXPECT_EQ(file.find("P1@from") == std::string::npos, *password != '\0'); // scrambled with a password
        form_->FillMessageList("Inbox\\", "", false);
        EXPECT_EQ(RowOf(mails[0]).PriorityImage, 21);
    }
}

// The counter reads unread/total. A and C start unread, so marking A and B read takes it from 2/3
// to 1/3: B was read already and must not be counted a second time.
TEST_F(ListContextMenuTest, MarkingReadAndUnreadMovesTheCounterByWhatChanged) {
    const TMailFile a = File(Mail("A")), b = File(Mail("B")), c = File(Mail("C"));
    AppendUnread(a);
    AppendUnread(c);
    // The marks were added directly to the unread list, so the tree is built anew to show them
    // before the commands start changing the counter.
    RebuildFolderTree();
    form_->FillMessageList("Inbox\\", "", false);
    ASSERT_EQ(Caption("Inbox\\"), "Inbox (2/3)");

    SelectMails({&a, &b});
    // With one unread mail in the selection the entry offers marking as read; below, with only
    // read ones, it offers the opposite.
    EXPECT_EQ(OpenMenuCaption(form_->MarkasRead1), QString::fromStdString(LanguageTexts[532]));
    form_->MarkasRead1->trigger();
    EXPECT_EQ(Caption("Inbox\\"), "Inbox (1/3)");
    EXPECT_EQ(RowOf(a).Image, ReadImage);
    EXPECT_EQ(RowOf(b).Image, ReadImage);

    // A read one marked unread: its mark comes back, the counter up by one.
    SelectMails({&a});
    EXPECT_EQ(OpenMenuCaption(form_->MarkasRead1), QString::fromStdString(LanguageTexts[531]));
    form_->MarkasRead1->trigger();
    EXPECT_EQ(Caption("Inbox\\"), "Inbox (2/3)");
    EXPECT_EQ(RowOf(a).Image, UnreadImage);
    {
        LockGuard lock(UnreadLock);
        // The list holds a fixed group of lines for each unread mail, so two groups stand for A
        // and C.
        EXPECT_EQ(UnreadList.Count(), 2 * UnreadGroupLines);
    }
    RebuildFolderTree(); // the counter is what a fresh count gives
    EXPECT_EQ(Caption("Inbox\\"), "Inbox (2/3)");
}

TEST_F(ListContextMenuTest, MoveToMovesNothingWhenCancelledAndTheSelectionWhenConfirmed) {
    const TMailFile a = File(Mail("A")), b = File(Mail("B"));
    form_->FillMessageList("Inbox\\", "", false);
    SelectMails({&a});
    // The answer is queued first, because the dialog opens and is answered inside trigger().
    Answers().AnswerDialog(Cancel());
    form_->MoveTo1->trigger();
    EXPECT_EQ(form_->MessageList->rowCount(), 2);
    TMailFile stored;
    ASSERT_TRUE(LookupMailRecord(a.Id, FormatDayCount(a.Date), a.From, a.Subject, a.ToAddress, stored));
    EXPECT_EQ(stored.Folder, "Inbox\\");

    Answers().AnswerDialog([](QDialog& d) {
        // The cast relies on the move picker being the next dialog to open; another dialog type
        // here would be undefined behaviour.
        auto& picker = static_cast<TForm9&>(d);
        picker.ComboBox1->setCurrentText(QStringLiteral("Archive\\"));
        picker.BitBtn1->click();
    });
    form_->MoveTo1->trigger();
    // The list still shows the inbox, so the moved mail leaves it at once, and the store must name
    // the new folder as well.
    EXPECT_EQ(ListedSubjects(), std::vector<std::string>{"B"});
    ASSERT_TRUE(LookupMailRecord(a.Id, FormatDayCount(a.Date), a.From, a.Subject, a.ToAddress, stored));
    EXPECT_EQ(stored.Folder, "Archive\\");
    EXPECT_EQ(form_->StatusText(0), QStringLiteral("1") + QString::fromStdString(LanguageTexts[706]));
}

TEST_F(ListContextMenuTest, SendersGoOntoTheListsAndAFailedSaveIsToldAndChangesNothing) {
    const TMailFile a = File(Mail("A", "\"Spam Co\" <Offer@Spam.example>"));
    const TMailFile b = File(Mail("B", "friend@example.test"));
    form_->FillMessageList("Inbox\\", "", false);
    SelectMails({&a, &b});
    form_->Addtotrustedaddresses1->trigger();
    EXPECT_EQ(profile_.read("MList.dat"), "friend@example.test\r\noffer@spam.example\r\n");
    form_->Deletefromtrustedaddresses1->trigger();
    EXPECT_EQ(TrustedAddresses.Count(), 0u);
    form_->AddtoSpamlist1->trigger();
    form_->AddtoSpamlist1->trigger(); // once only
    EXPECT_EQ(profile_.read("SpamList.dat"), "friend@example.test\r\noffer@spam.example\r\n");
    SelectMails({&b});
    form_->DeletefromSpam1->trigger();
    EXPECT_EQ(BlackList.Snapshot()->Lines(), std::vector<std::string>{"offer@spam.example"});

    std::filesystem::remove(profile_.file("SpamList.dat"));
    // A folder with something in it now stands where the file should go, so it can be neither
    // written nor replaced and the save has to fail.
    std::filesystem::create_directories(profile_.file("SpamList.dat/inside"));
    const std::size_t before = Answers().Requests().size();
    // B is still selected and its address was removed above, so this is a real addition. It must
    // be absent again after the failed save, leaving list and file in step.
    form_->AddtoSpamlist1->trigger();
    ASSERT_EQ(Answers().Requests().size(), before + 1); // told
    EXPECT_EQ(Answers().Requests().back().kind, ModalRequest::Kind::Message);
    EXPECT_EQ(BlackList.Snapshot()->Lines(), std::vector<std::string>{"offer@spam.example"});
}

TEST_F(ListContextMenuTest, TheSenderShortcutsOpenOnlyABareDomainOverHttps) {
    const TMailFile named = File(Mail("Named", "\"Name\" <u@evil.example>"));
    // What follows the @ holds a path, a quote and something like an option, so it is no bare host
    // name and nothing may be opened for it.
    const TMailFile hostile = File(Mail("Hostile", "<u@evil.example/../x\" --x>"));
    form_->FillMessageList("Inbox\\", "", false);
    SelectMails({&named});
    form_->Copymailaddress1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("u@evil.example"));
    form_->Copyname1->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Name"));

    form_->Visitdomain1->trigger();
    EXPECT_EQ(desktop_.urls, QList<QUrl>{QUrl(QStringLiteral("https://www.evil.example"))});

    // The browser of the options: its parameters as they are, the address one argument.
    ChangeSettings([&](Settings& s) {
        s.UseCustomBrowser = true;
        s.CustomBrowserPath = ArgumentRecorder();
        // The placeholder is replaced by the address, which makes two arguments; the recorder's
        // first line is therefore "2".
        s.CustomBrowserParams = "--new-tab [%URL%]";
    });
    form_->Visitdomain1->trigger();
    EXPECT_EQ(RecordedArguments(), (std::vector<std::string>{"2", "--new-tab", "https://www.evil.example"}));

    desktop_.urls.clear();
    SelectMails({&hostile});
    form_->Visitdomain1->trigger();
    // Nothing is expected to happen, so there is no event to wait for. The pause gives a program
    // started by mistake time to leave its file, and the catcher covers the desktop's way.
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(tools_.file("args.txt")));
    EXPECT_TRUE(desktop_.urls.isEmpty());
}

const char* kQuotedNameMail =
    "From: Bob <bob@example.test>\r\nTo: alice@example.test\r\nSubject: Files\r\n"
    "Message-ID: <files@example.test>\r\nMIME-Version: 1.0\r\n"
    "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain\r\n\r\nFiles.\r\n"
    "--b\r\nContent-Type: application/pdf\r\n"
    "Content-Disposition: attachment; filename*=UTF-8''a%22.pdf%20--x\r\n\r\n%PDF-1.4\r\n"
    "--b--\r\n";

TEST_F(ListContextMenuTest, AnAttachmentNameStaysOneArgumentAndInsideItsFolder) {
    const TMailFile mail = File(kQuotedNameMail);
    // Switched on before the mail is shown, so that the preview fills the box the following steps
    // use.
    ChangeSettings([](Settings& s) { s.ShowAttachmentBox = true; });
    ShowInPreview(mail);
    ASSERT_EQ(form_->ListView1->count(), 1);
    // The reader keeps no quote in a file name; the blank and the dashes stay.
    const QString name = form_->ListView1->item(0)->text();
    ASSERT_EQ(name, QStringLiteral("a .pdf --x"));
    form_->ListView1->item(0)->setSelected(true);

    // No program chosen yet: asked for, kept, and started with the file as
    // its one argument, also where the profile's own folder holds a quote.
    const std::string odd = profile_.file("odd \" --y") + "/";
    std::filesystem::create_directories(odd);
    // Paths are made by appending to this folder, so it needs its closing slash. It is put back
    // right after the command, because the Execute step below expects its copy in the profile's
    // usual "temp".
    UserFolder = odd;
    Answers().AnswerMessage();
    Answers().AnswerFile(QString::fromStdString(ArgumentRecorder()));
    form_->Openwith1->trigger();
    UserFolder = profile_.path() + "/";
    EXPECT_EQ(CurrentSettings()->AttachmentOpener, tools_.file("record.sh"));
    const std::vector<std::string> args = RecordedArguments();
    // One line for the count and one for the path. Had the path been split at a blank or the
    // quote, there would be more lines.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "1");
    EXPECT_EQ(args[1], odd + "temp/" + name.toStdString());

    // Executed: a copy in "temp" that is no program, handed to the desktop.
    form_->Execute1->trigger();
    ASSERT_EQ(desktop_.urls.size(), 1);
    const std::filesystem::path opened = desktop_.urls.front().toLocalFile().toStdString();
    EXPECT_EQ(opened.parent_path(), std::filesystem::path(profile_.file("temp")));
    // The owner's execute bit must be off, so the desktop cannot run the copy as a program.
    EXPECT_EQ(std::filesystem::status(opened).permissions() & std::filesystem::perms::owner_exec,
              std::filesystem::perms::none);

    // Saved twice into a folder: inside it, the first copy never overwritten.
    test::TempDir outer;
    // The target lies one level below a folder that is otherwise empty, so a name that led outside
    // it would show up beside "saved".
    const std::string chosen = outer.file("saved");
    std::filesystem::create_directories(chosen);
    for (int i = 0; i < 2; ++i) {
        Answers().AnswerDialog([chosen](QDialog& d) {
            auto& chooser = static_cast<TForm8&>(d);
            chooser.SetPath(QString::fromStdString(chosen));
            chooser.BitBtn1->click();
        });
        form_->Save1->trigger();
    }
    EXPECT_EQ(test::FolderEntries(outer.path()), std::vector<std::string>{"saved"});
    const std::vector<std::string> saved = test::FolderEntries(chosen);
    // Two entries mean the second save took another name instead of reusing the first.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(outer.read("saved/" + name.toStdString()), "%PDF-1.4");

    // "Save Attachments" of the row: every attachment, under a free name; a
    // chooser closed without OK writes nothing.
    SelectMails({&mail});
    Answers().AnswerDialog(Cancel());
    form_->SaveAttachments1->trigger();
    EXPECT_EQ(test::FolderEntries(chosen).size(), 2u);
    Answers().AnswerDialog([chosen](QDialog& d) {
        auto& chooser = static_cast<TForm8&>(d);
        chooser.SetPath(QString::fromStdString(chosen));
        chooser.BitBtn1->click();
    });
    form_->SaveAttachments1->trigger();
    // The mail has a single attachment, so the count grows by one, again under a name not yet
    // used.
    EXPECT_EQ(test::FolderEntries(chosen).size(), 3u);
    EXPECT_EQ(outer.read("saved/" + name.toStdString()), "%PDF-1.4");
}

TEST_F(ListContextMenuTest, RemoveCompletelyAsksEveryTime) {
    const TMailFile a = File(Mail("A"));
    form_->FillMessageList("Inbox\\", "", false);
    // The general question before deleting is switched off, and this command still has to ask:
    // "no" keeps the row, "yes" removes it.
    ChangeSettings([](Settings& s) { s.AskBeforeDeleting = false; });
    SelectMails({&a});
    Answers().AnswerQuestion(false);
    form_->Removecompletely1->trigger();
    EXPECT_EQ(form_->MessageList->rowCount(), 1);
    EXPECT_EQ(Answers().Requests().back().text, QString::fromStdString(MessageTexts[28]));
    Answers().AnswerQuestion(true);
    form_->Removecompletely1->trigger();
    EXPECT_EQ(form_->MessageList->rowCount(), 0);
    TMailFile stored;
    // Passes when the record is gone and also when it is still there but flagged as deleted.
    // stored is only read if the lookup found something.
    EXPECT_FALSE(LookupMailRecord(a.Id, FormatDayCount(a.Date), a.From, a.Subject, a.ToAddress, stored) &&
                 !stored.Deleted);
}

} // namespace
} // namespace zora

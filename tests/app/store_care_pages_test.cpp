// The options dialog's Backup and Database pages in the running program:
// the schedule through "Backup.ini", backups now, and the store's scan and
// repair, each refused while mail is checked or sent.

#include "app/ui/program.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/running_workers.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/options_dialog.h"
#include "core/ui/radio_group.h"
#include "mainwindow/ui/folder_chooser.h"
#include "mainwindow/ui/main_window.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/mail_index_list.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/app/program_folder.h"
#include "tests/store/store_fixture.h"

#include <cmath>
#include <filesystem>
#include <regex>

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;
using Kind = ModalRequest::Kind;

// Each test starts the program through RunMainRoutine on a profile prepared by SetUp and works
// inside the callback, where the options dialog's widgets are found by object name and clicked.
// Modal windows go to an answering object: a test gives it answers before a click, then reads the
// requests it recorded, starting from a count taken with Asked(). Results are checked both in the
// message text and in the files under UserFolder. A file that the start should see must be written
// before Run.
class StoreCarePagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", folder_.Runtime().c_str(), 1);
        auto answers = std::make_unique<AnsweredModalWindows>();
        // The plain pointer is taken before the move, since the unique_ptr is empty afterwards. It
        // serves for reading requests and setting answers until TearDown.
        answers_ = answers.get();
        previous_ = SetModalWindows(std::move(answers));
        folder_.Users({"alice"});
        folder_.Setup("alice");
    }
    void TearDown() override {
        // This takes the answering object out of use, so answers_ must not be used after it.
        SetModalWindows(std::move(previous_));
        ::unsetenv("XDG_RUNTIME_DIR");
    }
    // An ASSERT that fails inside the callback returns from the callback only, so the dialog is
    // still hidden and the main window closed, and the program can end with 0.
    void Run(const std::function<void()>& running) {
        ASSERT_EQ(RunMainRoutine({folder_.Program(),
                                  {folder_.Program() + "zora-mail"},
                                  [running] {
                                      Form2->show();
                                      running();
                                      Form2->hide();
                                      Form1->close();
                                  },
                                  {}}),
                  0);
    }
    // A missing button ends this function only; the calling test goes on. The click runs its
    // directly connected handlers before returning, so callers can check the outcome on the next
    // line.
    void Click(const char* name) {
        QPushButton* button = Form2->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    // The text of the last message box, "" when none came since `since`.
    std::string LastMessage(std::size_t since) const {
        const auto& requests = answers_->Requests();
        // The index stays one above the entry looked at, so the unsigned counter never goes below
        // zero. With since 4 and six requests it looks at entries 5 and 4, and leaves the older
        // ones alone.
        for (std::size_t i = requests.size(); i > since; --i)
            if (requests[i - 1].kind == Kind::Message) return requests[i - 1].text.toStdString();
        return {};
    }
    std::size_t Asked() const { return answers_->Requests().size(); }
    // Three mails filed and the index saved.
    static void FileMails() {
        for (int n = 1; n <= 3; ++n) {
            // The same number goes into the record and the stored text, so a test can later tell
            // whether a record still leads to its own text.
            TMailFile m = test::FolderMail("Inbox\\", n);
            AppendToMailStore(m, "Subject: mail " + std::to_string(n) + "\r\n\r\ntext " + std::to_string(n));
            AddMailRecord(m, true);
        }
    }
    // The folders named for a date and time in the profile folder.
    static std::vector<std::string> DateTimeFolders() {
        // The optional last group admits a numbered name for a second folder made within the same
        // second. The whole name must match, so "BackupChk" is not counted.
        static const std::regex name(R"(\d{4}_\d{1,2}_\d{1,2}__\d{1,2}_\d{1,2}_\d{1,2}(_\d+)?)");
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(UserFolder))
            if (entry.is_directory() && std::regex_match(entry.path().filename().string(), name))
                found.push_back(entry.path().string() + "/");
        return found;
    }
    // The target must end in a slash, as file names are appended directly. The comparison is with
    // the live files, so call this before the mail store changes again.
    static void ExpectBackupOfTheSession(const std::string& target) {
        SCOPED_TRACE(target);
        for (const char* name : {"Setup.ini", "Mail.dat", "MailHead.dat"})
            EXPECT_TRUE(fs::exists(target + name)) << name;
        EXPECT_EQ(ReadFileToString(target + "Mail.dat"), ReadFileToString(UserFolder + "Mail.dat"));
        EXPECT_EQ(ReadFileToString(target + "MailHead.dat"), ReadFileToString(UserFolder + "MailHead.dat"));
        EXPECT_FALSE(fs::exists(target + "Backup.ini")); // not one of the data files
    }

    test::ProgramFolderFixture folder_;
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
};

TEST_F(StoreCarePagesTest, TheScheduleGoesThroughBackupIniOnEveryChangeOnly) {
    // Weekly, backed up today: the start makes no backup.
    const long today = static_cast<long>(std::floor(NowDayCount()));
    // The lines hold the chosen type, a -1 that stays the same throughout this test, the check box
    // and the day of the last backup. That day is a whole number, hence the floor above.
    const std::string weekly = "3\r\n-1\r\nTrue\r\n" + std::to_string(today) + "\r\n";
    folder_.Write("alice/Backup.ini", weekly);
    Run([&] {
        auto* type = Form2->findChild<RadioGroup*>(QStringLiteral("RadioGroup4"));
        auto* each = Form2->findChild<QCheckBox*>(QStringLiteral("CheckBox41"));
        ASSERT_NE(type, nullptr);
        ASSERT_NE(each, nullptr);
        EXPECT_EQ(type->ItemIndex(), 3);
        EXPECT_TRUE(each->isChecked());
        EXPECT_TRUE(DateTimeFolders().empty());
        // Filling the widgets from the file must not count as a change by the user, or the day of
        // the last backup would be lost to 0.
        EXPECT_EQ(folder_.Read("alice/Backup.ini"), weekly) << "showing the page wrote the file";

        // A click writes the four lines, the last backup's day set to 0.
        type->findChildren<QRadioButton*>().at(1)->click();
        EXPECT_EQ(folder_.Read("alice/Backup.ini"), "1\r\n-1\r\nTrue\r\n0\r\n");
        each->click();
        EXPECT_EQ(folder_.Read("alice/Backup.ini"), "1\r\n-1\r\nFalse\r\n0\r\n");

        // The page shows the file as it is when the dialog is shown again.
        Form2->hide();
        // The file is changed while the dialog is hidden, because showing it is what loads the
        // values.
        folder_.Write("alice/Backup.ini", "4\r\n-1\r\nTrue\r\n0\r\n");
        Form2->show();
        EXPECT_EQ(type->ItemIndex(), 4);
        EXPECT_TRUE(each->isChecked());
        Form2->hide();
        fs::remove(UserFolder + "Backup.ini");
        Form2->show();
        EXPECT_EQ(type->ItemIndex(), 0); // no file: no automatic backup
        EXPECT_FALSE(each->isChecked());
        EXPECT_FALSE(fs::exists(UserFolder + "Backup.ini"));
    });
}

TEST_F(StoreCarePagesTest, BackupsNowCopyTheSessionAndAreRefusedWhileMailMoves) {
    Run([&] {
        FileMails();
        // "Manual backup", twice within a second: two folders.
        for (int i = 0; i < 2; ++i) {
            // The mark is taken anew in each pass, so the first pass's message cannot satisfy the
            // second.
            const std::size_t since = Asked();
            Click("Button5");
            EXPECT_EQ(LastMessage(since), LanguageTexts[602]);
        }
        const std::vector<std::string> made = DateTimeFolders();
        ASSERT_EQ(made.size(), 2u);
        for (const std::string& target : made)
            ExpectBackupOfTheSession(target);

        // "Backup mail-database into:" the folder chosen.
        const std::string chosen = folder_.Dir().path() + "/stick";
        fs::create_directory(chosen);
        // The answer has to be set before the click, which does not return until the modal chooser
        // has closed.
        answers_->AnswerDialog([&chosen](QDialog&) {
            Form8->SetPath(QString::fromStdString(chosen));
            Form8->BitBtn1->click();
        });
        std::size_t since = Asked();
        Click("BitBtn2");
        EXPECT_EQ(LastMessage(since), LanguageTexts[602]);
        ExpectBackupOfTheSession(chosen + "/");
        // A chooser closed without OK backs up nothing.
        fs::remove_all(chosen);
        since = Asked();
        Click("BitBtn2");
        EXPECT_EQ(LastMessage(since), "");
        // The folder was removed beforehand, so a copy made in spite of the cancel would show up
        // as a new one.
        EXPECT_FALSE(fs::exists(chosen));

        // The automatic check stays as it was: off stays off.
        for (const bool on : {false, true}) {
            // The order matters: the last pass leaves the timer running, which the check at the
            // end of the test relies on.
            on ? Form1->Timer3->start() : Form1->Timer3->stop();
            Click("Button5");
            EXPECT_EQ(Form1->Timer3->isActive(), on);
        }

        // While a check runs: message 34 and nothing copied.
        fs::create_directory(chosen);
        // Four by now: two from the first loop and two from the timer loop.
        const std::size_t folders = DateTimeFolders().size();
        {
            // The token counts as a running check until the block ends, so both clicks must stay
            // inside it.
            const WorkerToken check;
            since = Asked();
            Click("Button5");
            EXPECT_EQ(LastMessage(since), MessageTexts[34]);
            // The chooser gets a valid folder, so a refusal cannot be mistaken for a cancelled
            // choice.
            answers_->AnswerDialog([&chosen](QDialog&) {
                Form8->SetPath(QString::fromStdString(chosen));
                Form8->BitBtn1->click();
            });
            since = Asked();
            Click("BitBtn2");
            EXPECT_EQ(LastMessage(since), MessageTexts[34]);
        }
        EXPECT_EQ(DateTimeFolders().size(), folders);
        EXPECT_TRUE(fs::is_empty(chosen));
        EXPECT_TRUE(Form1->Timer3->isActive());
    });
}

TEST_F(StoreCarePagesTest, TheScanFindsABadRecordBacksUpAndRepairsWhatReads) {
    Run([&] {
        FileMails();
        std::size_t since = Asked();
        Click("Button3");
        EXPECT_EQ(LastMessage(since), LanguageTexts[603]); // sound
        EXPECT_FALSE(fs::exists(UserFolder + "BackupChk"));

        // Mail 2's block count does not read.
        const std::size_t second = MailHeadList.Records().at(1);
        // Records() gives the line where each record starts, and the field's offset is added to
        // it. Only this one line is spoilt; the records on either side stay readable.
        MailHeadList.SetLine(second + index_line::FullBlocks, EncodeStoreLine("?"));
        // Refused while a send runs.
        {
            const SendJobToken send;
            for (const char* button : {"Button3", "Button4"}) {
                since = Asked();
                Click(button);
                EXPECT_EQ(LastMessage(since), MessageTexts[34]) << button;
            }
        }
        EXPECT_FALSE(fs::exists(UserFolder + "BackupChk"));
        // The bad record must still be there, both as proof of the refusal and because the repair
        // below needs it.
        EXPECT_EQ(MailHeadList.DamagedRanges().size(), 1u) << "repaired while mail moves";

        answers_->AnswerQuestion(true); // "I can try to repair it?"
        since = Asked();
        Click("Button3");
        const auto& requests = answers_->Requests();
        // The size is checked before indexing: a notice naming the backup folder, the question and
        // the result are expected, in that order.
        ASSERT_GE(requests.size(), since + 3);
        EXPECT_NE(requests[since].text.indexOf("BackupChk"), -1) << requests[since].text.toStdString();
        EXPECT_EQ(requests[since + 1].kind, Kind::Question);
        // Three mails were filed and the second was spoilt, which leaves 2 kept and 1 dropped.
        EXPECT_NE(LastMessage(since).find("2 mails kept, 1 damaged records dropped"), std::string::npos)
            << LastMessage(since);
        EXPECT_TRUE(fs::exists(UserFolder + "BackupChk/MailHead.dat"));
        EXPECT_TRUE(fs::exists(UserFolder + "BackupChk/Mail.dat"));
        const auto kept = test::IndexRecords();
        ASSERT_EQ(kept.size(), 2u);
        for (const TMailFile& m : kept) {
            EXPECT_NE(m.Subject, "Mail 2");
            // For "Mail 3", substr(5) gives "3", so the text must be that of mail 3. This shows
            // that the kept records still find their own texts after the repair.
            EXPECT_EQ(ReadFromMailStore(m),
                      "Subject: mail " + m.Subject.substr(5) + "\r\n\r\ntext " + m.Subject.substr(5));
        }

        // "Repair/Optimize" of a sound store: nothing dropped, the texts stay.
        since = Asked();
        Click("Button4");
        EXPECT_NE(LastMessage(since).find("2 mails kept, 0 damaged records dropped"), std::string::npos)
            << LastMessage(since);
        // And of a damaged one: backed up first, then repaired.
        fs::remove_all(UserFolder + "BackupChk");
        // The start of the record is asked for again, since the repair has changed the list. The
        // earlier backup folder is removed first, so that finding one below proves this click made
        // it.
        MailHeadList.SetLine(MailHeadList.Records().at(0) + index_line::Date, EncodeStoreLine("x"));
        since = Asked();
        Click("Button4");
        EXPECT_NE(LastMessage(since).find("1 mails kept, 1 damaged records dropped"), std::string::npos)
            << LastMessage(since);
        EXPECT_TRUE(fs::exists(UserFolder + "BackupChk/MailHead.dat"));
        // Of the two mails left by the first repair, the one with the unreadable date is gone.
        EXPECT_EQ(test::IndexRecords().size(), 1u);
    });
}

} // namespace
} // namespace zora

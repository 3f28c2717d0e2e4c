/*
 * Runs LoginUser against a temporary program folder and drives the login window from queued
 * answers. A test writes the user list and profile files first, then queues one answer per window
 * in the order the windows appear, and checks the returned name, the recorded requests and the
 * files left behind. Answers for boxes opened from inside the login window are queued by the body
 * that runs on it, just before the click that opens them. The result also travels through globals
 * such as FirstStart, LoginPassword and TypedPassword, so SetUp resets them.
 */
#include "core/core_globals.h"
#include "core/password_verifier.h"
#include "core/ui/answered_modal_windows.h"
#include "core/ui/login_form.h"
#include "core/ui/main_input_box.h"
#include "core/user_profiles.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;
using Kind = ModalRequest::Kind;

const QString kCreateFirst = QStringLiteral(
    "Please create a user first, by pressing Create new User. After this press Login to enter Zora-Mail");
const QString kSpecial = QStringLiteral("Please don't use special characters.");

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto answers = std::make_unique<AnsweredModalWindows>();
        answers_ = answers.get();
        previous_ = SetModalWindows(std::move(answers));
        // The trailing slash matters, since profile paths are built by appending a name directly.
        ProgramFolder = dir_.path() + "/prog/";
        fs::create_directory(ProgramFolder);
        // A lone profile without a password is logged in without a window only while this is true.
        FirstStart = true;
        LoginPassword.clear();
        TypedPassword.clear();
    }
    void TearDown() override {
        SetModalWindows(std::move(previous_));
        FirstStart = true;
        // A closed login window leaves ExitMarker here, which must not reach the next test.
        LoginPassword.clear();
    }

    // Writes the user list and makes a folder for each name, so that every listed profile also
    // exists on disk.
    void Users(std::initializer_list<const char*> names) {
        StringList users = NewUserList();
        for (const char* name : names) {
            users.Add(name);
            fs::create_directory(ProgramFolder + name);
        }
        SaveUserList(ProgramFolder, users);
    }
    void Password(const std::string& user, const std::string& password) {
        std::string setup;
        // Setup.ini is read by line position: the verifier sits at index 25, the 26th line, and
        // the other 161 lines are filler to give the file its full length.
        for (int i = 0; i < 162; ++i)
            setup += (i == 25 ? MakePasswordVerifier(password) : std::string("False")) + "\r\n";
        dir_.write("prog/" + user + "/Setup.ini", setup);
    }
    // Reads the list back from disk, so it shows what was saved and not what the window displays.
    std::vector<std::string> SavedUsers() const { return LoadUserList(ProgramFolder).Lines(); }
    // The texts of the message boxes shown, in order.
    std::vector<QString> Messages() const {
        std::vector<QString> texts;
        for (const ModalRequest& r : answers_->Requests())
            if (r.kind == Kind::Message) texts.push_back(r.text);
        return texts;
    }
    // Answers the login window with a test body run on it.
    void OnLogin(std::function<void(TLoginForm&)> body) {
        // The cast is unchecked, so the next dialog to open has to be the login window. The body
        // is copied because it runs later, inside LoginUser.
        answers_->AnswerDialog([body](QDialog& dialog) { body(static_cast<TLoginForm&>(dialog)); });
    }

    test::TempDir dir_;
    AnsweredModalWindows* answers_ = nullptr;
    std::unique_ptr<ModalWindows> previous_;
};

TEST_F(LoginTest, WithoutProfilesTheWindowAsksForOneAndTheNewUserLogsIn) {
    // With no profiles a message comes before the window, so its answer has to be queued first.
    answers_->AnswerMessage();
    OnLogin([&](TLoginForm& form) {
        EXPECT_EQ(form.ListBox1->count(), 0);
        // These two answer the name box and then the hint about setting a password, both of which
        // the click on BitBtn2 opens.
        answers_->AnswerDialog(AcceptWithText(QStringLiteral("J\u00FCrgen")));
        answers_->AnswerMessage();
        form.BitBtn2->click();
        EXPECT_EQ(form.SelectedName(), "J\xC3\xBCrgen");
        form.BitBtn1->click();
    });
    EXPECT_EQ(LoginUser(), "J\xC3\xBCrgen");
    EXPECT_EQ(Messages(),
              (std::vector<QString>{kCreateFirst, QStringLiteral("To set a password for this account, please "
                                                                 "go to Options->Security.")}));
    EXPECT_TRUE(fs::is_directory(ProgramFolder + "J\xC3\xBCrgen"));
    EXPECT_EQ(SavedUsers(), (std::vector<std::string>{"J\xC3\xBCrgen"}));
    // After the login UserFolder is the program folder, not the folder of the new profile.
    EXPECT_EQ(UserFolder, ProgramFolder);
    EXPECT_EQ(LoginPassword, "");
}

TEST_F(LoginTest, LoginWithNoUserSaysWhyAndShowsTheWindowAgain) {
    const QString select = QStringLiteral("Please select a user in the list, then press Login.");
    struct Case {
        std::vector<const char*> users;
        std::vector<QString> messages;
    };
    // Without users the same message appears twice, once before the window and once on pressing
    // Login. With two users only the request to select one appears; two are needed because a lone
    // profile would be logged in automatically on the first start.
    for (const Case& c : {Case{{}, {kCreateFirst, kCreateFirst}}, Case{{"ann", "bob"}, {select}}}) {
        // Each case gets fresh windows so that Messages() holds only its own boxes. answers_ is
        // switched along with them, since the previous object is not kept here.
        auto fresh = std::make_unique<AnsweredModalWindows>();
        answers_ = fresh.get();
        SetModalWindows(std::move(fresh));
        if (c.users.empty()) {
            fs::remove(ProgramFolder + "UserAccount.dat");
            answers_->AnswerMessage();
        } else {
            Users({c.users[0], c.users[1]});
        }
        OnLogin([](TLoginForm& form) {
            form.ListBox1->clearSelection();
            form.BitBtn1->click();
        });
        answers_->AnswerMessage();
        // The second login answer is consumed only if the window comes back after the message;
        // Waiting() being 0 below proves that it did.
        OnLogin([](TLoginForm& form) { form.reject(); });
        EXPECT_EQ(LoginUser(), "");
        EXPECT_EQ(Messages(), c.messages);
        EXPECT_EQ(answers_->Waiting(), 0u);
        EXPECT_EQ(LoginPassword, ExitMarker);
    }
}

TEST_F(LoginTest, NamesThatAreTakenOrCannotBeFoldersAreRefused) {
    Users({"alice", "bob"});
    OnLogin([&](TLoginForm& form) {
        // "ALICE" clashes with "alice" in spite of its capitals. The other five are refused as
        // folder names: empty, leading out of the program folder, containing a separator, or
        // containing a control character.
        for (const QString& name :
             {QStringLiteral("ALICE"), QString(), QStringLiteral("../evil"), QStringLiteral("a/b"),
              QStringLiteral(".."), QStringLiteral("tab\there")}) {
            answers_->AnswerDialog(AcceptWithText(name));
            answers_->AnswerMessage();
            form.BitBtn2->click();
        }
        answers_->AnswerDialog(Cancel()); // a cancelled name box gives an empty name
        answers_->AnswerMessage();
        form.BitBtn2->click();
        EXPECT_EQ(form.ListBox1->count(), 2);
        form.reject();
    });
    EXPECT_EQ(LoginUser(), "");
    // Seven attempts give seven messages: one for the taken name, five for the unusable names and
    // one for the cancelled box.
    EXPECT_EQ(Messages(), (std::vector<QString>{QStringLiteral("User already exist"), kSpecial, kSpecial,
                                                kSpecial, kSpecial, kSpecial, kSpecial}));
    // "../evil" appended to the program folder would land beside it, and "a/b" would need a folder
    // "a" inside it.
    EXPECT_FALSE(fs::exists(dir_.path() + "/evil"));
    EXPECT_FALSE(fs::exists(ProgramFolder + "a"));
}

TEST_F(LoginTest, ClosingTheWindowEndsTheLoginAndKeepsTheOldList) {
    Users({"alice", "bob"});
    OnLogin([&](TLoginForm& form) {
        answers_->AnswerDialog(AcceptWithText(QStringLiteral("carl")));
        answers_->AnswerMessage();
        form.BitBtn2->click();
        // "carl" is already in the window's list at this point, but the list on disk still has
        // only the old names after Escape.
        QTest::keyClick(&form, Qt::Key_Escape);
    });
    EXPECT_EQ(LoginUser(), "");
    EXPECT_EQ(LoginPassword, ExitMarker);
    EXPECT_EQ(SavedUsers(), (std::vector<std::string>{"alice", "bob"}));
}

TEST_F(LoginTest, APasswordFieldOnlyForAProfileWithAPassword) {
    Users({"alice", "bob"});
    Password("bob", "pw");
    // Indexes 0 to 24 exist, so there is no line at index 25 to hold a verifier. A short file has
    // to count as a profile without a password.
    dir_.write("prog/alice/Setup.ini", std::string(25, '\n')); // 25 lines: no password
    OnLogin([](TLoginForm& form) {
        EXPECT_EQ(form.SelectedName(), "alice");
        EXPECT_FALSE(form.Edit1->isVisible());
        form.ListBox1->setCurrentRow(1);
        EXPECT_TRUE(form.Edit1->isVisible());
        EXPECT_EQ(form.focusWidget(), form.Edit1);
        // This is not the password set above, yet LoginUser still returns "bob": the window passes
        // the typed text on in TypedPassword, as UTF-8, without checking it.
        form.Edit1->setText(QStringLiteral("p\u00E4ss"));
        form.BitBtn1->click();
    });
    EXPECT_EQ(LoginUser(), "bob");
    EXPECT_EQ(TypedPassword, "p\xC3\xA4ss");
    EXPECT_EQ(LoginPassword, ""); // the store loading decides
}

TEST_F(LoginTest, AutomaticLoginOnlyOnTheFirstStart) {
    Users({"alice"});
    EXPECT_EQ(LoginUser(), "alice");
    EXPECT_TRUE(answers_->Requests().empty());

    // The same profile as before now needs the window, which accounts for the single request.
    FirstStart = false;
    OnLogin([](TLoginForm& form) { form.BitBtn1->click(); });
    EXPECT_EQ(LoginUser(), "alice");
    EXPECT_EQ(answers_->Requests().size(), 1u);
}

TEST_F(LoginTest, AutoLoginFileNamesTheUserInAnyLetterCase) {
    Users({"alice", "bob"});
    // There are two profiles, so only this file can cause the automatic login. The returned name
    // has the spelling of the user list, not that of the file.
    dir_.write("prog/AutoLogin.dat", "BOB");
    EXPECT_EQ(LoginUser(), "bob");
    EXPECT_TRUE(answers_->Requests().empty());
}

TEST_F(LoginTest, AutoLoginOfAProfileWithAPasswordShowsTheWindowOnTheFirstUser) {
    Users({"alice", "bob"});
    Password("bob", "pw");
    dir_.write("prog/AutoLogin.dat", "bob");
    OnLogin([](TLoginForm& form) {
        // The window falls back to the first user instead of preselecting the one named in
        // AutoLogin.dat.
        EXPECT_EQ(form.SelectedName(), "alice");
        form.BitBtn1->click();
    });
    EXPECT_EQ(LoginUser(), "alice");
    EXPECT_EQ(answers_->Requests().size(), 1u);
}

TEST_F(LoginTest, DeletingAUserWithoutAPasswordAsksOnceAndLeavesTheFolder) {
    Users({"alice", "bob"});
    OnLogin([&](TLoginForm& form) {
        form.SelectName(1);
        answers_->AnswerQuestion(false);
        form.BitBtn3->click();
        EXPECT_EQ(form.ListBox1->count(), 2);
        answers_->AnswerQuestion(true);
        form.BitBtn3->click();
        EXPECT_EQ(form.ListBox1->count(), 1);
        // After a deletion no row can be relied on to be selected, so the test picks one before
        // logging in.
        form.SelectName(0);
        form.BitBtn1->click();
    });
    EXPECT_EQ(LoginUser(), "alice");
    EXPECT_EQ(SavedUsers(), (std::vector<std::string>{"alice"}));
    // Only the entry in the list goes; the profile folder and its contents stay.
    EXPECT_TRUE(fs::is_directory(ProgramFolder + "bob"));
}

TEST_F(LoginTest, DeletingAUserWithAPasswordNeedsTheRightOne) {
    Users({"alice", "bob"});
    Password("bob", "right");
    TForm30 box;
    // Form30 is a global pointer to a box owned by this test. It has to stay valid until LoginUser
    // returns and is reset before the box goes out of scope.
    Form30 = &box;
    const auto typeIntoBox = [](const QString& password) {
        return [password](QDialog& dialog) {
            auto& form30 = static_cast<TForm30&>(dialog);
            EXPECT_EQ(form30.windowTitle(), "Password");
            EXPECT_EQ(form30.TntEdit1->echoMode(), QLineEdit::Password);
            // The box is the same object on each attempt, so this fails if the "wrong" of the
            // first attempt is still in it on the last.
            EXPECT_TRUE(form30.TntEdit1->text().isEmpty());
            form30.TntEdit1->setText(password);
            form30.TntBitBtn1->click();
        };
    };
    OnLogin([&](TLoginForm& form) {
        form.SelectName(1);
        // Each attempt needs two answers: first the question, then the password box. A wrong
        // password and a cancelled box both leave two users in the list, and only the right
        // password removes one.
        answers_->AnswerQuestion(true);
        answers_->AnswerDialog(typeIntoBox(QStringLiteral("wrong")));
        form.BitBtn3->click();
        EXPECT_EQ(form.ListBox1->count(), 2);
        answers_->AnswerQuestion(true);
        answers_->AnswerDialog(Cancel());
        form.BitBtn3->click();
        EXPECT_EQ(form.ListBox1->count(), 2);
        answers_->AnswerQuestion(true);
        answers_->AnswerDialog(typeIntoBox(QStringLiteral("right")));
        form.BitBtn3->click();
        EXPECT_EQ(form.ListBox1->count(), 1);
        EXPECT_EQ(form.SelectedName(), std::nullopt);
        form.SelectName(0);
        form.BitBtn1->click();
    });
    EXPECT_EQ(LoginUser(), "alice");
    EXPECT_TRUE(Messages().empty()); // a wrong password shows nothing
    // The box is shared, so the hidden echo mode set for this prompt has to be undone afterwards.
    EXPECT_EQ(box.TntEdit1->echoMode(), QLineEdit::Normal);
    Form30 = nullptr;
}

TEST_F(LoginTest, AListNamingAFolderOutsideIsNotOffered) {
    dir_.write("prog/UserAccount.dat", "../outside\r\nalice\r\n");
    fs::create_directory(ProgramFolder + "alice");
    EXPECT_EQ(LoginUser(), "alice"); // the only usable name: logged in automatically
    // The entry that leads out of the program folder is also gone from the saved list.
    EXPECT_EQ(SavedUsers(), (std::vector<std::string>{"alice"}));
}

} // namespace
} // namespace zora

// The real program, started as a process on a program folder of the test's
// own with answers for its windows, as a run without a person does.

#include "platform/desktop_integration.h"
#include "tests/app/program_folder.h"
#include "tests/support/scoped_env.h"

#include <algorithm>
#include <filesystem>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

namespace zora {
namespace {

namespace fs = std::filesystem;

constexpr int kStartMs = 60000; // a sanitizer build starts slowly

class ProgramProcessTest : public ::testing::Test {
protected:
    // Starts the program with the script's answers and the arguments.
    std::unique_ptr<QProcess> Start(const std::string& script, const QStringList& arguments = {}) {
        const std::string file = folder_.Dir().file("script" + std::to_string(scripts_++));
        folder_.Dir().write(fs::path(file).filename().string(), script);
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZORA_PROGRAM_FOLDER"), QString::fromStdString(folder_.Program()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder_.Runtime()));
        env.insert(QStringLiteral("ZORA_MODAL_SCRIPT"), QString::fromStdString(file));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("zora.*=true"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(ZORA_EXECUTABLE), arguments);
        EXPECT_TRUE(process->waitForStarted(kStartMs));
        return process;
    }
    // Waits for the end; the lines the program logged under "zora.".
    std::vector<std::string> Finish(QProcess& process, int expectedCode = 0) {
        EXPECT_TRUE(process.waitForFinished(kStartMs));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), expectedCode);
        std::vector<std::string> lines;
        const QString err = QString::fromUtf8(process.readAllStandardError());
        for (const QString& line : err.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("zora."))) lines.push_back(line.toStdString());
        if (process.exitCode() != expectedCode) ADD_FAILURE() << err.toStdString();
        return lines;
    }
    static std::vector<std::string> Only(const std::vector<std::string>& lines, const std::string& prefix) {
        std::vector<std::string> picked;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0) picked.push_back(line.substr(prefix.size()));
        return picked;
    }
    void WaitForFile(const std::string& name) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return folder_.Exists(name); }, kStartMs)) << name;
    }

    test::ProgramFolderFixture folder_;
    int scripts_ = 0;
};

TEST_F(ProgramProcessTest, TheStepTextsComeInTheirOrderAndTheEndEmptiesTemp) {
    folder_.Users({"bob"});
    folder_.Setup("bob");
    folder_.Write("bob/temp/att/report.pdf", "x");
    folder_.Write("bob/temp/Mail3.html", "x");
    auto process = Start("main close\n");
    const auto lines = Finish(*process);
    EXPECT_EQ(Only(lines, "zora.startup: "), test::kStartupSteps);
    EXPECT_TRUE(folder_.Exists("bob/temp/att"));
    EXPECT_FALSE(folder_.Exists("bob/temp/att/report.pdf"));
    EXPECT_FALSE(folder_.Exists("bob/temp/Mail3.html"));
}

TEST_F(ProgramProcessTest, AScriptActionThatCannotRunEndsTheRunInsteadOfHanging) {
    folder_.Users({"bob"});
    folder_.Setup("bob");
    auto process = Start("main click NoSuchButton; close\n");
    const auto lines = Finish(*process);
    EXPECT_EQ(Only(lines, "zora.startup: "), test::kStartupSteps);
}

TEST_F(ProgramProcessTest, EscapeOnTheLoginWindowEndsTheProcessCleanly) {
    folder_.Users({"alice", "bob"});
    auto process = Start("dialog key Escape\n");
    const auto lines = Finish(*process); // a sanitizer build also fails the exit code on a leak
    EXPECT_EQ(Only(lines, "zora.modal: "), (std::vector<std::string>{"dialog answered: Login | LoginForm"}));
    EXPECT_TRUE(Only(lines, "zora.startup: ").empty());
    EXPECT_FALSE(folder_.Exists("alice/Setup.ini"));
}

TEST_F(ProgramProcessTest, ALaterStartHandsItsArgumentsToTheRunningOneAndEnds) {
    folder_.Users({"bob"});
    folder_.Setup("bob");
    folder_.Write("paper.pdf", "x");
    const std::string done = folder_.Dir().file("done");
    auto first = Start("main waitfor " + done + "; close\n");
    WaitForFile("ZHandle.dat");
    const QString pdf = QString::fromStdString(folder_.Program() + "paper.pdf");
    auto second = Start("", {pdf, QStringLiteral("mailto:ann@example.com?subject=Hi there"),
                             QStringLiteral("a|b"), QString()});
    Finish(*second);
    folder_.Dir().write("done", "");
    const auto lines = Finish(*first);
    const auto handed = Only(lines, "zora.handover: ");
    const auto at = std::find(handed.begin(), handed.end(), "hand-over: 6 arguments");
    ASSERT_NE(at, handed.end()) << ::testing::PrintToString(handed);
    // The program path, then every argument; the bar inside one cuts it in two.
    EXPECT_EQ(std::vector<std::string>(at + 1, at + 7),
              (std::vector<std::string>{"argument [" + std::string(ZORA_EXECUTABLE) + "]",
                                        "argument [" + pdf.toStdString() + "]",
                                        "argument [mailto:ann@example.com?subject=Hi there]", "argument [a]",
                                        "argument [b]", "argument []"}));
    EXPECT_EQ(std::vector<std::string>(at + 7, handed.end()),
              (std::vector<std::string>{"new mail with attachments [" + pdf.toStdString() + "; ]",
                                        "new mail for [mailto:ann@example.com?subject=Hi there a b ]"}));
}

// A mailto link opened by the desktop (xdg-open and the handler's desktop
// file) and a later start with a mail file both reach the running window.
TEST_F(ProgramProcessTest, AnXdgOpenedMailtoLinkAndAMailFileReachTheRunningWindow) {
    folder_.Users({"bob"});
    folder_.Setup("bob");
    folder_.Write("note.eml", "From: a@example.com\r\nSubject: Note\r\n\r\nHi\r\n");
    const std::string done = folder_.Dir().file("done");
    auto first = Start("main waitfor " + done + "; close\n");
    WaitForFile("ZHandle.dat");

    const fs::path data = folder_.Dir().file("xdg-data"), config = folder_.Dir().file("xdg-config");
    fs::create_directories(data / "applications");
    fs::create_directories(config);
    folder_.Dir().write("handler-script", "");
    folder_.Dir().write("xdg-data/applications/zora-mail.desktop",
                        "[Desktop Entry]\nType=Application\nName=Zora-Mail\nExec=env ZORA_PROGRAM_FOLDER=" +
                            folder_.Program() + " XDG_RUNTIME_DIR=" + folder_.Runtime() +
                            " ZORA_MODAL_SCRIPT=" + folder_.Dir().file("handler-script") +
                            " QT_QPA_PLATFORM=offscreen " + ZORA_EXECUTABLE +
                            " %u\nMimeType=x-scheme-handler/mailto;\n");
    folder_.Dir().write("xdg-config/mimeapps.list",
                        "[Default Applications]\nx-scheme-handler/mailto=zora-mail.desktop\n");
    QProcess xdg;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "BROWSER"})
        env.remove(QString::fromLatin1(name));
    // xdg-open asks the scheme handlers only in a session with a display;
    // the handler itself runs offscreen and never opens it.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":83"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), QString::fromStdString(data.string()));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), QString::fromStdString(data.string()));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(config.string()));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), QString::fromStdString(config.string()));
    xdg.setProcessEnvironment(env);
    const QString link = QStringLiteral("mailto:ann@example.com?subject=x%26y&body=z");
    xdg.start(QStringLiteral("xdg-open"), {link});
    ASSERT_TRUE(xdg.waitForFinished(kStartMs));
    EXPECT_EQ(xdg.exitCode(), 0) << xdg.readAllStandardError().toStdString();

    const QString eml = QString::fromStdString(folder_.Program() + "note.eml");
    auto second = Start("", {eml});
    Finish(*second);
    folder_.Dir().write("done", "");
    const auto handed = Only(Finish(*first), "zora.handover: ");
    EXPECT_NE(std::find(handed.begin(), handed.end(), "new mail for [" + link.toStdString() + "]"),
              handed.end())
        << ::testing::PrintToString(handed);
    EXPECT_NE(std::find(handed.begin(), handed.end(), "open viewer [" + eml.toStdString() + "]"),
              handed.end())
        << ::testing::PrintToString(handed);
}

// A later start while the first one still waits in its login window is kept
// and served once the main window runs; the end takes the hand-over file away.
TEST_F(ProgramProcessTest, ALaterStartDuringTheLoginIsServedAfterIt) {
    folder_.Users({"alice", "bob"});
    folder_.Setup("bob");
    const std::string login = folder_.Dir().file("login");
    const std::string done = folder_.Dir().file("done");
    auto first = Start("dialog waitfor " + login + "; row ListBox1 1; click BitBtn1\nmain waitfor " + done +
                       "; close\n");
    WaitForFile("ZHandle.dat");
    auto second = Start("", {QStringLiteral("mailto:ann@example.com")});
    QTest::qWait(500); // the second start waits for the first one's answer
    EXPECT_EQ(second->state(), QProcess::Running);
    folder_.Dir().write("login", "");
    const auto secondLines = Finish(*second);
    EXPECT_TRUE(Only(secondLines, "zora.modal: ").empty()); // no "Program is already running."
    folder_.Dir().write("done", "");
    const auto handed = Only(Finish(*first), "zora.handover: ");
    const auto own = std::find(handed.begin(), handed.end(), "own start: 1 arguments");
    const auto later = std::find(handed.begin(), handed.end(), "new mail for [mailto:ann@example.com]");
    EXPECT_LT(own, later) << ::testing::PrintToString(handed); // after the login, not lost
    EXPECT_NE(later, handed.end());
    EXPECT_FALSE(folder_.Exists("ZHandle.dat"));
}

// "ZHandle.dat" of an instance that was killed names a socket nobody
// listens on: a later start treats it as missing.
TEST_F(ProgramProcessTest, AStaleHandOverFileIsTakenAsNone) {
    folder_.Users({"alice", "bob"});
    const std::string done = folder_.Dir().file("done");
    auto first = Start("dialog waitfor " + done + "; reject\n");
    WaitForFile("ZHandle.dat");
    const std::string live = folder_.Read("ZHandle.dat");
    folder_.Write("ZHandle.dat", folder_.Runtime() + "/zora-mail/hand-over-1.sock");
    auto second = Start("ok\n");
    EXPECT_EQ(Only(Finish(*second), "zora.modal: "),
              (std::vector<std::string>{"message answered: Zora-Mail | Program is already running."}));
    folder_.Write("ZHandle.dat", live);
    folder_.Dir().write("done", "");
    Finish(*first);
    EXPECT_FALSE(folder_.Exists("ZHandle.dat"));
}

// A program folder of its own with only the users in it: the language texts
// come from beside the executable, so no start-up error is shown.
TEST_F(ProgramProcessTest, AProgramFolderWithoutLanguagesTakesThemFromBesideTheProgram) {
    fs::remove_all(folder_.Program() + "Languages");
    folder_.Users({"bob"});
    folder_.Setup("bob");
    const auto lines = Finish(*Start("main close\n"));
    EXPECT_TRUE(Only(lines, "zora.modal: ").empty()) << ::testing::PrintToString(lines);
    EXPECT_EQ(Only(lines, "zora.startup: "), test::kStartupSteps);
}

// The program registered as the user's mailto handler under a HOME of the
// test's own: a link that xdg-open hands to it reaches the running program
// whole, blanks and escapes included, and opens a new mail there.
TEST_F(ProgramProcessTest, AMailtoLinkOpenedOnTheDesktopReachesTheRunningProgram) {
    const std::string home = folder_.Dir().file("home");
    const test::ScopedEnv homeEnv("HOME", home.c_str());
    const test::ScopedEnv config("XDG_CONFIG_HOME", (home + "/config").c_str());
    const test::ScopedEnv data("XDG_DATA_HOME", (home + "/data").c_str());
    const test::ScopedEnv dataDirs("XDG_DATA_DIRS", (home + "/system").c_str());
    const test::ScopedEnv configDirs("XDG_CONFIG_DIRS", (home + "/system-config").c_str());
    const test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", nullptr);
    const test::ScopedEnv session("DESKTOP_SESSION", nullptr);
    const test::ScopedEnv kde("KDE_FULL_SESSION", nullptr);
    const test::ScopedEnv gnome("GNOME_DESKTOP_SESSION_ID", nullptr);
    const test::ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    const test::ScopedEnv display("DISPLAY", ":99"); // xdg-open looks for handlers only with a display
    ASSERT_TRUE(RegisterMailtoHandler(ZORA_EXECUTABLE));

    folder_.Users({"bob"});
    folder_.Setup("bob");
    const std::string done = folder_.Dir().file("done");
    auto first = Start("main waitfor " + done + "; close\n");
    WaitForFile("ZHandle.dat");
    const std::string script = folder_.Dir().file("second-script");
    folder_.Dir().write("second-script", "");
    QProcess open;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZORA_PROGRAM_FOLDER"), QString::fromStdString(folder_.Program()));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(folder_.Runtime()));
    env.insert(QStringLiteral("ZORA_MODAL_SCRIPT"), QString::fromStdString(script));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    open.setProcessEnvironment(env);
    const QString link = QStringLiteral("mailto:a@example.org?subject=x%26y and more&body=z");
    open.start(QStringLiteral("xdg-open"), {link});
    ASSERT_TRUE(open.waitForFinished(kStartMs));
    EXPECT_EQ(open.exitCode(), 0) << open.readAllStandardError().toStdString();
    folder_.Dir().write("done", "");
    const auto handed = Only(Finish(*first), "zora.handover: ");
    EXPECT_NE(std::find(handed.begin(), handed.end(), "new mail for [" + link.toStdString() + "]"),
              handed.end())
        << ::testing::PrintToString(handed);
}

} // namespace
} // namespace zora

// The program main routine: the single-instance test first, then the
// windows and the start-up (app/ui/program.h).
//
// Environment for runs without a person (tests, smoke runs):
//   ZORA_PROGRAM_FOLDER  the program folder, in place of the executable's
//   ZORA_MODAL_SCRIPT    answers for the modal windows (core/ui/modal_script.h)
// The log categories zora.startup, zora.handover and zora.modal (Qt logging
// rules) tell what the start-up did.

#include "app/ui/program.h"
#include "core/command_line.h"
#include "core/file_helpers.h"
#include "core/file_names.h"
#include "core/scrambler_keys.h"
#include "core/ui/main_thread_waker.h"
#include "core/ui/modal_script.h"
#include "core/ui/modal_windows.h"
#include "platform/single_instance.h"

#include <memory>

#include <QApplication>
#include <QFile>

namespace {

// The hand-over waits for the running instance to act on it, but not forever.
constexpr std::chrono::seconds kHandOverWait{30};

std::string ExecutableFolder() {
    return zora::WithTrailingSlash(QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString());
}

std::string ProgramFolderOf() {
    const QByteArray chosen = qgetenv("ZORA_PROGRAM_FOLDER");
    return chosen.isEmpty() ? ExecutableFolder() : zora::WithTrailingSlash(chosen.toStdString());
}

// A later start: its arguments go to the running instance. False when the
// hand-over file is missing or names a socket nobody listens on any more.
bool ForwardToFirstInstance(const std::string& programFolder, const std::vector<std::string>& arguments) {
    std::string path;
    try {
        path = zora::ReadFileToString(programFolder + "ZHandle.dat");
    } catch (const std::exception&) {
        return false;
    }
    return zora::SendHandOver(path, zora::JoinParameters(arguments), kHandOverWait) !=
           zora::HandOverResult::NoListener;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    zora::InstallMainThreadWaker();
    QApplication::setApplicationName(QStringLiteral("Zora-Mail"));
    std::vector<std::string> arguments(argv, argv + argc);
    const std::string programFolder = ProgramFolderOf();

    std::vector<zora::WidgetActions> mainActions;
    if (const QByteArray script = qgetenv("ZORA_MODAL_SCRIPT"); !script.isEmpty()) {
        try {
            zora::ModalScript loaded = zora::LoadModalScript(script.toStdString());
            zora::SetModalWindows(std::move(loaded.windows));
            mainActions = std::move(loaded.mainActions);
        } catch (const std::exception& e) {
            qCritical("%s", e.what());
            return 2;
        }
    }

    std::unique_ptr<zora::InstanceLock> lock;
    try {
        lock = std::make_unique<zora::InstanceLock>();
    } catch (const std::exception& e) {
        // Without a usable instance folder the program runs, only without the single-instance test.
        qWarning("Single instance: %s", e.what());
    }
    if (lock && !lock->Held()) {
        if (!ForwardToFirstInstance(programFolder, arguments))
            zora::ShowMessage(QStringLiteral("Program is already running."));
        return 0;
    }

    try {
        // Before any data file is read or written: the keys in force cannot change later.
        zora::LoadScramblerKeys(programFolder);
    } catch (const std::exception& e) {
        zora::ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return 1;
    }

    zora::ProgramOptions options{programFolder, arguments, {}, ExecutableFolder()};
    if (!mainActions.empty()) {
        options.afterStart = [mainActions] {
            for (const zora::WidgetActions& actions : mainActions) {
                try {
                    zora::RunWidgetActions(*zora::Form1, actions);
                } catch (const std::exception& e) {
                    // The rest of the script cannot be trusted: end the run
                    // rather than wait for a person who is not there.
                    qWarning("Modal script: %s", e.what());
                    zora::RunWidgetActions(*zora::Form1, {"close"});
                    return;
                }
            }
        };
    }
    return zora::RunMainRoutine(options);
}

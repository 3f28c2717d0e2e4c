#pragma once
// The program main routine after the single-instance test: the windows in
// their fixed order, the two start-up stages that run inside the creation of
// the options dialog and of the about box, the message loop, and the end.

#include "mainwindow/ui/main_window.h"

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace zora {

struct ProgramOptions {
    std::string programFolder;          // ends in "/"
    std::vector<std::string> arguments; // argument 0 is the program path
    // Runs once the message loop runs (a run without a person).
    std::function<void()> afterStart;
    // The executable's folder, ending in "/": the read-only files the program folder lacks.
    std::string installFolder;
};

// Needs a QApplication. Returns the process's exit code: 0 also after a
// cancelled login.
int RunMainRoutine(const ProgramOptions& options);

class Program : public StartupHost {
public:
    explicit Program(ProgramOptions options) : options_(std::move(options)) {}
    int Run();

    void RunStartupAgain() override;
    void ShutDown() override;

private:
    void StartupPart1();
    void StartupPart2();
    // Runs a stage; an error that escapes it ends the stage and is shown.
    void RunStage(void (Program::*stage)());
    void CreateWindows();
    void DestroyWindows();
    template <typename T>
    void Create(T*& global);
    void Terminate();
    void LoadDatabase();
    void LoadSounds();
    // The list settings of the profile (those built so far), its proxy and the language list.
    void LoadListsAndTemplates();
    void HandBackupHooksToStore();
    // The question whether to start the collected addresses afresh.
    void AskToResetAddressList();
    void RunStoreChores();
    void ListenForLaterStarts();
    void RemoveHandOverFile();
    void StartupParameters();
    void UpdateCheck();
    void EmptyProfileLists();

    ProgramOptions options_;
    std::vector<std::function<void()>> destroyers_; // in creation order
    bool terminateRequested_ = false;
    bool profileOpened_ = false; // stage one got as far as the profile's folder
    std::string handOverPath_;   // the socket named in "ZHandle.dat"
};

} // namespace zora

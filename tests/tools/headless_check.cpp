#include "tests/tools/headless_check.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/main_thread_queue.h"
#include "core/running_workers.h"
#include "core/scrambler_keys.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/profile_loading.h"
#include "store/store_globals.h"
#include "transfer/account_checks.h"
#include "transfer/account_derived_lists.h"
#include "transfer/account_list.h"
#include "transfer/account_passwords.h"
#include "transfer/check_run.h"
#include "transfer/receipt_file.h"
#include "transfer/store_account_hooks.h"
#include "transfer/transfer_globals.h"

#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace zora::test {

namespace {

namespace fs = std::filesystem;

// The first start without its windows: no font list, no sound, no tips.
class QuietSettingsWindows : public SettingsWindows {
public:
    bool FontInstalled(const std::string&) override { return false; }
    bool OpenSound(const std::string&) override { return false; }
    std::optional<std::string> ChooseSettingFile(SettingFile) override { return std::nullopt; }
    void ShowTips() override {}
    void ShowFirstStartOptions() override {}
    void ShowAccountWizardIfNoAccounts() override {}
    void ApplySettings(const Settings&) override {}
};

// What the loading would show in a message box ends the opening.
class LoadingFailures : public LoadDatabaseUi {
public:
    void ShowMessage(const std::string& text) override { failures += (failures.empty() ? "" : "; ") + text; }
    void Terminate() override {
        if (failures.empty()) failures = "the loading ended the start";
    }
    std::string failures;
};

// The main window as the run sees it: an idle or busy button and a log.
class HeadlessWindow : public CheckRunWindow {
public:
    bool CheckButtonIdle() const override { return idle_; }
    void ShowCheckBusy() override { idle_ = false; }
    void ShowCheckIdle() override { idle_ = true; }
    void StartStopTimer() override {}
    void StopStopTimer() override {}
    void SetCheckProgress(int) override {}
    void SetCheckProgressMaximum(int) override {}
    void AddLogLine(const std::string& text) override {
        std::lock_guard guard(mutex_);
        log_.push_back(text);
        if (onLog_) onLog_(text);
    }
    void TakeSessionLog() override {}
    void RebuildFolderTree() override {}
    void RefillMessageList() override {}
    void PlayNewMailSound() override {}
    void ShowNewMailTicker() override {}

    void Begin(std::function<void(const std::string&)> onLog) {
        std::lock_guard guard(mutex_);
        log_.clear();
        onLog_ = std::move(onLog);
        idle_ = true;
    }
    std::vector<std::string> Log() {
        std::lock_guard guard(mutex_);
        return log_;
    }

private:
    bool idle_ = true;
    std::mutex mutex_;
    std::vector<std::string> log_;
    std::function<void(const std::string&)> onLog_;
};

// Outlives any run, so that a worker left running after a timeout still
// finds the window it was given.
HeadlessWindow& Window() {
    static HeadlessWindow window;
    return window;
}

// The workers' requests, as the main window's poll serves them.
int ServeRequests(const HeadlessCheckOptions& options) {
    if (PasswordPromptWanted) CancelPasswordRequest();
    if (!DownloadErrorQuestion) return 0;
    ApplyDownloadQuestionAnswer(options.downloadAnswer, ServerDeleteList);
    DownloadErrorQuestion = false;
    return 1;
}

} // namespace

void OpenProfile(const std::string& programFolder, const std::string& profile) {
    ProgramFolder = (fs::path(programFolder) / "").string();
    try {
        LoadScramblerKeys(ProgramFolder);
    } catch (const std::logic_error&) {
        // The keys are fixed for the process already: an earlier profile of the same folder.
    }
    CreateGlobalLists();
    HandAccountFoldersToStore();
    RegisterAccountChecks();
    UserFolder = ProgramFolder + profile + "/";
    if (!fs::is_directory(UserFolder)) throw std::runtime_error("no profile folder " + UserFolder);
    QuietSettingsWindows windows;
    LoadSettings(UserFolder, ProgramFolder, windows);
    if (fs::exists(ProgramFolder + "Languages/English.txt"))
        LoadLanguage(ProgramFolder, CurrentSettings()->LanguageName);
    LoadingFailures failures;
    ProfileLoaders loaders;
    loaders.MailAccounts = [&failures] {
        if (const std::string damage = LoadAccountList(); !damage.empty()) failures.ShowMessage(damage);
    };
    loaders.ReceiptAddresses = LoadReceiptList;
    LoadDatabase(loaders, failures);
    if (!failures.failures.empty())
        throw std::runtime_error("cannot open " + UserFolder + ": " + failures.failures);
    FillAccountDerivedLists();
}

void CloseProfile() {
    MailFileStream.Close();
    ClearMailHeadList();
}

HeadlessCheckResult RunHeadlessCheck(const std::string& command, const HeadlessCheckOptions& options) {
    if (CheckRunning) throw std::runtime_error("a check is running already");
    SetMainThread();
    HeadlessWindow& window = Window();
    window.Begin(options.onLog);
    SetCheckRunWindow(&window);
    StopRequested = false;
    HeadlessCheckResult result;
    StartMailCheck(command, false, false);
    auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool stopped = false;
    while (CheckRunning || RunningWorkerCount() > 0) {
        RunMainThreadTasks();
        result.downloadQuestions += ServeRequests(options);
        if (std::chrono::steady_clock::now() > deadline) {
            if (stopped) throw std::runtime_error("the check did not end after its stop");
            // The check button pressed while busy, and its stop timer fired.
            StopRequested = true;
            CheckStopTimerFired();
            stopped = true;
            deadline += std::chrono::seconds(10);
        }
        // A window's event loop takes up a posted task at once; steps short
        // enough keep the end of a run from waiting on the poll.
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    RunMainThreadTasks();
    SetCheckRunWindow(nullptr);
    result.log = window.Log();
    result.checkFailed = CheckFailed;
    result.connectFailed = ConnectFailed;
    if (stopped) throw std::runtime_error("the check did not end within its time");
    return result;
}

} // namespace zora::test

// The two start-up stages. Each step's text is shown on the splash before
// the step runs; a step whose subsystem is not built yet shows its text and
// does nothing more.

#include "addressbook/address_file.h"
#include "addressbook/contact_file.h"
#include "addressbook/mail_groups.h"
#include "addressbook/ui/contact_lists.h"
#include "app/ui/program.h"
#include "app/ui/settings_windows.h"
#include "calendar/calendar_entries.h"
#include "calendar/calendar_globals.h"
#include "calendar/reminders.h"
#include "core/command_line.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/loaded_files.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "core/ui/login_form.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_dialog.h"
#include "core/ui/splash_window.h"
#include "core/user_templates.h"
#include "core/version_check.h"
#include "feeds/ui/nf_form.h"
#include "filters/bayes_model.h"
#include "filters/filter_hooks.h"
#include "filters/filter_rules.h"
#include "filters/ui/filter_list_window.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/command_line_actions.h"
#include "mainwindow/window_files.h"
#include "platform/http_get.h"
#include "platform/single_instance.h"
#include "store/data_backup.h"
#include "store/folder_tree.h"
#include "store/profile_loading.h"
#include "store/store_chores.h"
#include "store/store_damage.h"
#include "transfer/account_checks.h"
#include "transfer/account_list.h"
#include "transfer/check_run.h"
#include "transfer/incoming_proxy.h"
#include "transfer/proxy_snapshot.h"
#include "transfer/receipt_file.h"
#include "transfer/store_account_hooks.h"
#include "transfer/ui/account_dialog.h"
#include "transfer/ui/account_list_boxes.h"
#include "transfer/ui/account_menus.h"

#include <filesystem>

#include <QDesktopServices>
#include <QTimer>
#include <QUrl>

namespace zora {

namespace {

// Opens a page of the maker; only web addresses are opened.
void OpenWebPage(const std::string& address) {
    const QUrl url(QString::fromStdString(address));
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

} // namespace

// Logs the user in and loads the profile's data. It runs again after each logout, so it first
// resets what the last session left behind. A wish to end during login or loading shows as
// LoginPassword equal to ExitMarker; RunStartupAgain tests the same mark before it goes on to
// stage two.
void Program::StartupPart1() {
    // While this is false, ShutDown neither saves the session state nor deletes temporary files,
    // as there is no profile folder to do it in.
    profileOpened_ = false;
    CreateGlobalLists();
    HandAccountFoldersToStore();
    RegisterAccountChecks();
    // CurrentProxy is read at each call, so a proxy changed later in the options takes effect
    // without registering again.
    SetIncomingProxySource([] { return IncomingSocks(CurrentProxy); });
    ForgetLoadedFiles();
    LastSelectedRow = -1;
    // The password also carries the exit mark, so it has to be cleared before the login; a mark
    // left over would end this stage at the test below.
    LoginPassword.clear();
    ReminderDate = 0;
    StartReminderWatch(CalendarNow());
    SelectedMailId.clear();
    Form1->AddTrayIcon();

    const std::string user = LoginUser();
    // FirstStart is false after a logout, so the splash does not come back then and the flag stays
    // false.
    SplashStepsShown = false;
    if (Form3 != nullptr && FirstStart) {
        SplashStepsShown = true;
        Form3->ShowAndPaint(); // back after the login window
    }
    if (LoginPassword == ExitMarker) {
        Terminate();
        // Terminate returns to its caller, so without this return the stage would go on to create
        // a profile folder.
        return;
    }

    ShowStartupStep("Create directories");
    Form1->SetStatusText(2, QString::fromStdString(user));
    // Expects UserFolder to hold the base folder, which is why RunStartupAgain sets it back to
    // ProgramFolder: "/zora/" and "user1" give "/zora/user1/". The closing slash matters because
    // file names are appended directly.
    UserFolder = UserFolder + user + "/";
    // An existing folder is no error. If creating it fails, the exception leaves the stage before
    // profileOpened_ is set.
    std::filesystem::create_directory(UserFolder);
    profileOpened_ = true;

    ShowStartupStep("Load and check database");
    // A failure is only logged, and the start goes on with what was loaded up to then.
    try {
        LoadDatabase();
    } catch (const std::exception& e) {
        qCWarning(lcStartup) << "Loading the profile's data:" << e.what();
    }
    // Loading can ask for the end too, through LoadingWindows, so the mark is tested a second time
    // before the remaining steps.
    if (LoginPassword == ExitMarker) {
        Terminate();
        return;
    }

    ShowStartupStep("Load sounds");
    LoadSounds();
    ShowStartupStep("Run backup");
    // Done before RunBackup, so that a backup at this point already finds the hooks.
    HandBackupHooksToStore();
    // A failed backup is told to the user but does not stop the login.
    if (std::string failure; !RunBackup(UserFolder, NowDayCount(), failure))
        ShowMessage(QString::fromStdString(failure));
    Form1->ShowClock();
    Form1->Timer4->start();
    ShowStartupStep("Load menus");
    RebuildAccountMenus();
    ShowStartupStep("Load groups");
    if (const std::size_t rest = LoadGroups(); rest > 0)
        AddLogLine("\"Groups.lst\" ends with " + std::to_string(rest) +
                   " lines that make no whole group; they were not loaded.");
    ShowStartupStep("Load contacts");
    RefreshContactList();
    ShowStartupStep("Load proxy");
    LoadListsAndTemplates();
}

// Applies the settings of the opened profile and fills the windows from them. Loading the settings
// comes first because the later steps read font, layout, language and switches from
// CurrentSettings().
void Program::StartupPart2() {
    Form1->Timer6->start();
    std::filesystem::create_directories(UserFolder + "Attachments");

    ShowStartupStep("Load settings");
    ProgramSettingsWindows& windows = ProgramSettings();
    LoadSettings(UserFolder, ProgramFolder, windows);
    // Reached only when LoadSettings did not throw. RunStartupAgain saves the settings at logout
    // only with this mark, so a file that could not be read is not overwritten there.
    MarkFileLoaded("Setup.ini");

    ShowStartupStep("Load design");
    Form1->SetApplicationFont(CurrentSettings()->UiFontName);
    Form1->SetLayout(CurrentSettings()->CurrentLayout);
    Form1->ShowContactList();
    Form1->LoadListColumnsFile();
    ShowStartupStep("Load language");
    // Comes before the steps that may ask the user something, as their texts are taken from
    // LanguageTexts.
    Form2->SelectLanguage(CurrentSettings()->LanguageName);
    ShowStartupStep("Load actions");
    AskToResetAddressList();
    ShowStartupStep("Load windowsize");
    Form1->LoadWindowSizes();
    ShowStartupStep("Load templates");
    Form1->RebuildTemplateMenus();
    ShowStartupStep("Load images");
    ShowStartupStep("Load accounts");
    FillAccountList();
    ShowStartupStep("Load rss");
    if (NFForm != nullptr) NFForm->LoadForProfile();
    try {
        RebuildAddressList();
    } catch (const std::exception& e) {
        qCWarning(lcStartup) << "Adding the contacts to the collected addresses:" << e.what();
    }
    // The chores move and delete mails, so they run before the folder tree is built and the start
    // folder opened; otherwise both would show the earlier state.
    RunStoreChores();
    ShowStartupStep("Load folders");
    RebuildFolderTree();
    ShowStartupStep("Open folder");
    Form1->OpenStartFolder();
    if (CurrentSettings()->CheckMailAtStart) StartMailCheck("", false, false);
    ShowStartupStep("Create handle");
    // The command line is served once per process and not again after a logout. FirstStart must
    // therefore still be true here and is cleared further down.
    if (FirstStart) StartupParameters();
    if (CurrentSettings()->CheckForNewVersion) {
        ShowStartupStep("Check for updates");
        UpdateCheck();
    }
    FirstStart = false;
    // The automatic check starts last, so that no timed check begins while the stage is still
    // loading.
    Form1->Timer3->start();
}

namespace {

// What the store's loading tells the user, and its request to end the start.
class LoadingWindows : public LoadDatabaseUi {
public:
    // Takes the end as a function because Program::Terminate is private and cannot be called from
    // this class.
    explicit LoadingWindows(std::function<void()> terminate) : terminate_(std::move(terminate)) {}
    // The qualifier picks the free function; the bare name would find this method.
    void ShowMessage(const std::string& text) override { zora::ShowMessage(QString::fromStdString(text)); }
    void Terminate() override { terminate_(); }

private:
    std::function<void()> terminate_;
};

} // namespace

// The loaders of the subsystems that exist; the others leave their lists empty.
void Program::LoadDatabase() {
    // A step that fails before the filters' files must not leave the rules
    // and the word model of the previous profile at work on this one's mail.
    FilterRules = StringList();
    BayesClear(BayesModel);
    ProfileLoaders loaders;
    // The loader returns a text about damage, or an empty one when there is nothing to tell.
    // Damage is shown and loading goes on; the calendar, filter rule and word model loaders below
    // work the same way.
    loaders.MailAccounts = [] {
        if (const std::string damage = LoadAccountList(); !damage.empty())
            ShowMessage(QString::fromStdString(damage));
    };
    loaders.Calendar = [] {
        if (const std::string damage = LoadCalendarEntries(); !damage.empty())
            ShowMessage(QString::fromStdString(damage));
    };
    loaders.Actions = [] {
        if (const std::string damage = LoadFilterRuleFile(); !damage.empty())
            ShowMessage(QString::fromStdString(damage));
    };
    loaders.Bayes = [] {
        if (const std::string damage = LoadBayesFile(); !damage.empty())
            ShowMessage(QString::fromStdString(damage));
    };
    loaders.ReceiptAddresses = LoadReceiptList;
    loaders.Contacts = OpenContactFile;
    loaders.Addresses = LoadAddressList;
    loaders.CheckMailFile = [] {
        StoreCheckUi ui;
        ui.Inform = [](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
        ui.Ask = [](const std::string& text) {
            return Modal().Question(Form1, QStringLiteral("Zora-Mail"), QString::fromStdString(text));
        };
        CheckMailFile(ui);
    };
    loaders.CountProgramStart = [] {
        // The inner function is only handed over here; CountProgramStart decides whether to call
        // it. If the user then says no, the store is left as it is.
        CountProgramStart([] {
            if (!Modal().Question(Form1, QStringLiteral("Zora-Mail"),
                                  QStringLiteral("It is recommended to optimize your database (this process "
                                                 "could take several minutes)?")))
                return;
            StoreCheckUi ui;
            ui.Inform = [](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
            OptimizeStoreAndReport(ui);
        });
    };
    loaders.Templates = [this] {
        LoadTemplateList();
        Form1->RebuildTemplateMenus();
    };
    LoadingWindows windows([this] { Terminate(); });
    // The qualifier selects the free function, since the bare name would mean this method. Both
    // arguments are locals that end with this call.
    zora::LoadDatabase(loaders, windows);
}

// The main window's part in a backup: no backup while mail moves, and the
// automatic check paused meanwhile.
void Program::HandBackupHooksToStore() {
    // Mail counts as moving while at least one worker or one send is running.
    BackupWindow.TransferRunning = [] { return RunningWorkerCount() > 0 || RunningSendCount() > 0; };
    BackupWindow.PauseAutoCheck = [] {
        // Read before the stop, since a stopped timer is no longer active. The answer comes back
        // through ResumeAutoCheck: a backup during a login after a logout finds the timer stopped,
        // gets false and leaves it off.
        const bool on = Form1->Timer3->isActive();
        Form1->Timer3->stop();
        return on;
    };
    BackupWindow.ResumeAutoCheck = [](bool wasOn) {
        if (wasOn) Form1->Timer3->start();
    };
}

void Program::AskToResetAddressList() {
    if (!CurrentSettings()->AddressListReset) return;
    std::size_t count = 0;
    {
        // Only the count is taken under the lock; the question comes later, so no other thread
        // waits for the user's answer.
        LockGuard lock(UnreadLock);
        count = AddressList.Count();
    }
    // Exactly 10000 addresses bring no question, 10001 do.
    if (count <= 10000) return;
    if (Modal().Question(Form1, QString::fromStdString(QuestionCaption),
                         QString::fromStdString(LanguageTexts[651]))) {
        {
            LockGuard lock(UnreadLock);
            AddressList.Clear();
        }
        // The collected addresses are gone, and this puts those of the contacts back. It runs
        // after the lock is released.
        RebuildAddressList();
    } else {
        // A no clears the flag, so later logins do not ask again until ResetAddressList sets it. A
        // yes leaves it set.
        ChangeSettings([](Settings& s) { s.AddressListReset = false; });
    }
    // Written after either answer; the early returns above leave the file untouched.
    SaveSettings(UserFolder);
}

// "Move mails", "Clear trash" twice and "Check folderdate": a failure is
// told and the start goes on.
void Program::RunStoreChores() {
    // Each chore gets its own try, so one that fails does not keep the next from running. The
    // message names the step, as in "Move mails: " followed by the error text.
    const auto run = [](const char* step, const std::function<void()>& chore) {
        ShowStartupStep(step);
        try {
            chore();
        } catch (const std::exception& e) {
            ShowMessage(QString::fromStdString(std::string(step) + ": " + e.what()));
        }
    };
    // One value serves both age-based chores, so they reckon with the same day even if midnight
    // passes between them.
    const double today = NowDayCount();
    run("Move mails", [today] { ApplyFolderAgeRules(today); });
    // The emptying takes place here at login, although the setting's name speaks of exit.
    run("Clear trash", [] {
        if (CurrentSettings()->DeleteTrashOnExit) EmptyDeletedFolders();
    });
    run("Clear trash", [] {
        if (CurrentSettings()->DeleteSpamOnExit) EmptyAccountFoldersB();
        if (CurrentSettings()->DeleteOutOnExit) EmptyAccountFoldersA();
    });
    run("Check folderdate", [today] { ExpireFolderMails(today); });
}

void Program::LoadListsAndTemplates() {
    Form28->LoadServerPresetNames();
    LoadListSettings();
    Form2->FillLanguageList();
    LoadProxySettings(CurrentProxy);
    // Needs the profile's values in CurrentProxy, so it follows the loading. SetProxyValues
    // publishes again after a change in the options.
    PublishProxies(IncomingSocks(CurrentProxy), OutgoingSocks(CurrentProxy));
    LoadSpamLists();
    Form15->LoadFilterRules();
    // The dialog is filled last, once the lists it shows have been read.
    Form2->ShowListSettings();
    Form2->ShowProfileState();
}

void Program::LoadSounds() {
    const std::string path = ProgramFolder + "sound.wav";
    bool loaded = false;
    // A missing file is no error: loaded stays false, and the settings record that no sound is
    // ready.
    if (std::filesystem::exists(path)) {
        Form1->MediaPlayer1.FileName = QString::fromStdString(path);
        loaded = Form1->MediaPlayer1.Open();
    }
    ChangeSettings([loaded](Settings& s) {
        s.SoundFileName = "sound.wav";
        s.SoundLoaded = loaded;
    });
}

// From the first window on, so that a later start during the login is kept
// until the main window can serve it.
void Program::ListenForLaterStarts() {
    try {
        auto server = std::make_unique<HandOverServer>();
        // The server is built first because its path is what the file has to name. If the writing
        // throws, handOverPath_ stays empty and RemoveHandOverFile has nothing to do.
        WriteStringToFile(server->Path(), ProgramFolder + "ZHandle.dat");
        // Copied before the move below, which leaves the local pointer empty.
        handOverPath_ = server->Path();
        Form1->ListenForHandOver(std::move(server));
        // Requests of later starts wait from here on; after a logout, RunStartupAgain holds them
        // again and lets them through once stage two has run.
        Form1->HoldHandOvers(true);
    } catch (const std::exception& e) {
        // Later starts then end with "Program is already running."
        qCWarning(lcStartup) << "No hand-over for later starts:" << e.what();
    }
}

// Only the own file: it names a socket that goes with this process.
void Program::RemoveHandOverFile() {
    // An empty path means that this process wrote no file.
    if (handOverPath_.empty()) return;
    const std::string file = ProgramFolder + "ZHandle.dat";
    try {
        // If another process has meanwhile written its own path, the texts differ and its file
        // stays.
        if (ReadFileToString(file) == handOverPath_) std::filesystem::remove(file);
    } catch (const std::exception&) {
        // Gone already, or unreadable: a later start treats it as stale either way.
    }
}

void Program::StartupParameters() {
    // Logged before the handling, so the arguments are on record even if acting on one fails.
    LogArguments("own start:", options_.arguments);
    CommandLineActions actions;
    HandleParameters(options_.arguments, actions);
}

// Every failure here is ignored: no server, no connection, no answer in time.
void Program::UpdateCheck() {
    // Read from the program folder and not from the profile, so the same values hold for each
    // user.
    const VersionCheckSettings settings = ReadVersionCheckSettings(ProgramFolder);
    const std::string url = VersionPageUrl(settings);
    // Without an address the check is skipped and nothing is fetched.
    if (url.empty()) return;
    const std::optional<std::string> page = HttpGet(url);
    // Only another version number asks; a page that is none tells nothing.
    if (!page || ClassifyVersionReply(*page) != VersionReply::OutOfDate) return;
    if (!Modal().Question(Form1, QString::fromStdString(QuestionCaption),
                          QString::fromStdString(MessageTexts[37])))
        return;
    // Both pages are opened after a yes; one whose address is empty is passed over by OpenWebPage.
    OpenWebPage(settings.HomePage);
    OpenWebPage(settings.DownloadPage);
}

} // namespace zora

#include "store/profile_loading.h"

#include "core/core_globals.h"
#include "core/locks.h"
#include "core/password_verifier.h"
#include "core/string_list.h"
#include "store/body_store.h"
#include "store/folder_settings.h"
#include "store/message_index.h"
#include "store/server_deletions.h"
#include "store/store_damage.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "store/store_rekeying.h"
#include "store/store_rewrite.h"
#include "store/unread_list.h"

#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zora {

namespace {

constexpr std::size_t UserPasswordLine = 25;
constexpr std::size_t ScanDatabaseAtStartLine = 19;

using Step = std::pair<const char*, std::function<void()>>;

// Runs the steps in order; `step` names the one running, for the failure message.
void RunSteps(const std::vector<Step>& steps, const char*& step) {
    for (const auto& [name, action] : steps) {
        step = name;
        if (action) action();
    }
}

enum class SetupResult { Loaded, WrongPassword };

// "Setup.ini": the store key of the session, and the store check when asked for.
SetupResult LoadSetup(const ProfileLoaders& loaders, const char*& step) {
    const std::string path = UserFolder + "Setup.ini";
    if (!std::filesystem::exists(path)) return SetupResult::Loaded;
    StringList setup;
    setup.LoadFromFile(path);
    if (setup.Count() > UserPasswordLine && !setup[UserPasswordLine].empty()) {
        LoginPassword = TypedPassword;
        if (!CheckPasswordVerifier(setup[UserPasswordLine], TypedPassword)) return SetupResult::WrongPassword;
    }
    if (setup.Count() <= ScanDatabaseAtStartLine)
        throw std::out_of_range("\"Setup.ini\" has only " + std::to_string(setup.Count()) + " lines");
    if (setup[ScanDatabaseAtStartLine] == "True" && loaders.CheckMailFile) {
        step = "checking the database";
        LockGuard lock(MailHeadLock);
        LoadMailHeadList();
        OpenMailFileStream();
        loaders.CheckMailFile();
        MailFileStream.Close();
        ClearMailHeadList();
    }
    return SetupResult::Loaded;
}

} // namespace

void LoadDatabase(const ProfileLoaders& loaders, LoadDatabaseUi& ui) {
    // Nothing of the previous profile stays reachable, whatever fails below.
    LoginPassword.clear();
    ClearMailHeadList();
    {
        LockGuard lock(MailFileLock);
        MailFileStream.Close();
    }
    {
        LockGuard lock(UnreadLock);
        FolderSettingsList.Clear();
        ServerDelList.Clear();
        UnreadList.Clear();
    }

    const char* step = "";
    try {
        // A password change cut short by a crash is completed or undone first.
        RunSteps({{kRekeyMarkName, [] { FinishStoreRekeying(UserFolder); }},
                  {"FolderSettings.dat", LoadFolderSettingsFile},
                  {"MailAccount.dat", loaders.MailAccounts},
                  {"Actions.dat", loaders.Actions},
                  {"Calendar.dat", loaders.Calendar},
                  {"ReceiptAddr.dat", loaders.ReceiptAddresses},
                  {"temp directory", [] { std::filesystem::create_directories(UserFolder + "temp"); }}},
                 step);
    } catch (const std::exception&) {
        ui.ShowMessage(std::string("Failure at ") + step);
        return;
    }

    // An error here is reported after the remaining steps have run; only a
    // wrong password ends the loading at once.
    std::string setupFailure;
    try {
        // A rewrite of the store that a crash cut short is completed or undone first.
        step = "Mail.new";
        FinishStoreRewrite();
        step = "Setup.ini";
        if (LoadSetup(loaders, step) == SetupResult::WrongPassword) {
            LoginPassword = ExitMarker;
            ui.ShowMessage("Wrong password");
            ui.Terminate();
            return;
        }
    } catch (const std::exception&) {
        setupFailure = std::string("Failure at ") + step;
    }

    std::string damage;
    const auto openMailFile = [&damage] {
        const bool missing = !std::filesystem::exists(UserFolder + "Mail.dat");
        OpenMailFileStream();
        damage = CheckLoadedStore(missing);
    };
    try {
        RunSteps({{"ServerDel.dat", LoadServerDelList},
                  {"Contact.dat", loaders.Contacts},
                  {"Address.dat", loaders.Addresses},
                  {"UnRead.dat", LoadUnreadList},
                  {"Template.dat", loaders.Templates},
                  {"MailHead.dat", LoadMailHeadList},
                  {"Mail.dat", openMailFile},
                  {"Bayes.dat", loaders.Bayes},
                  {"RunCounter.dat", loaders.CountProgramStart}},
                 step);
    } catch (const StoreKeyError& e) {
        ui.ShowMessage(e.what());
    } catch (const std::exception&) {
        ui.ShowMessage(std::string("Failure at ") + step);
    }
    if (!damage.empty()) ui.ShowMessage(damage);
    if (!setupFailure.empty()) ui.ShowMessage(setupFailure);
}

} // namespace zora

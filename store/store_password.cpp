/*
 * Sets, changes or removes the profile password by re-keying the files on disk first and switching
 * the running session only afterwards. SetStorePassword decides what is wanted, Rekey does the
 * file work under MailHeadLock and then MailFileLock, and FilesBeside prepares the contact and
 * settings files that must change with the store. LoginPassword stays the old key until Rekey
 * reports success.
 */
#include "store/store_password.h"

#include "addressbook/contact_record.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/password_verifier.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "core/setup_ini.h"
#include "core/string_list.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/store_rekeying.h"

#include <filesystem>

namespace zora {

namespace {

std::vector<RekeyedFile> FilesBeside(const std::string& newKey, const std::string& verifier) {
    std::vector<RekeyedFile> files;
    if (const std::string contacts = UserFolder + "Contact.dat"; std::filesystem::exists(contacts))
        files.push_back(
            {"Contact.dat", RekeyContactRecords(ReadFileToString(contacts), ContactKeyFor(LoginPassword),
                                                ContactKeyFor(newKey))});
    // Works on a copy, so the session's settings keep the old verifier if the re-keying fails.
    Settings next = *CurrentSettings();
    next.UserPasswordLine = verifier;
    files.push_back({"Setup.ini", StringList(EncodeSetupLines(next)).Text()});
    return files;
}

// Re-keys the stores; true when the new key is in force on the disk.
bool Rekey(const std::string& newKey, const std::string& verifier, std::string& error) {
    LockGuard head(MailHeadLock);
    // The re-keying reads "MailHead.dat" from the disk, so the index in memory has to be written
    // there first.
    SafeSaveMailHead();
    const std::vector<RekeyedFile> others = FilesBeside(newKey, verifier);
    LockGuard file(MailFileLock);
    bool done = false;
    try {
        RekeyStoreFiles(UserFolder, LoginPassword, newKey, verifier, others);
        done = true;
    } catch (const std::exception& e) {
        error = e.what();
        // A failure after the commit mark: the change is made by finishing the renames.
        if (std::filesystem::exists(UserFolder + kRekeyMarkName)) {
            try {
                // Success here still counts as a completed change, although the first attempt
                // threw.
                done = FinishStoreRekeying(UserFolder) == RekeyRecovery::Finished;
            } catch (const std::exception&) {
                error += " (the change is completed at the next login)";
            }
        }
    }
    // The rename puts another file under this name; without reopening, the stream would stay on
    // the replaced one.
    MailFileStream.Open(UserFolder + "Mail.dat");
    return done;
}

} // namespace

PasswordChange SetStorePassword(bool passwordBoxChecked, const std::string& password) {
    if (RunningWorkerCount() > 0) return {PasswordOutcome::Busy, {}};
    // A checked box with an empty field is neither set nor remove: only the settings are saved.
    const bool set = passwordBoxChecked && !password.empty();
    const bool remove = !passwordBoxChecked && !LoginPassword.empty();
    try {
        if (!set && !remove) {
            SaveSettings(UserFolder);
            return {PasswordOutcome::Unchanged, {}};
        }
        const std::string newKey = set ? password : std::string();
        const std::string verifier = MakePasswordVerifier(newKey);
        std::string error;
        if (!Rekey(newKey, verifier, error)) return {PasswordOutcome::Failed, error};
        LoginPassword = newKey;
        ChangeSettings([&verifier](Settings& s) { s.UserPasswordLine = verifier; });
        // Must follow the change of LoginPassword, since the index on disk is now under the new
        // key.
        LoadMailHeadList();
        return {set ? PasswordOutcome::Set : PasswordOutcome::Removed, {}};
    } catch (const std::exception& e) {
        return {PasswordOutcome::Failed, e.what()};
    }
}

} // namespace zora

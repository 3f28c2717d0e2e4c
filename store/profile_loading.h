#pragma once
// Loading the chosen profile's data at login: the data files into their
// lists, the store password check, the optional store check, the message
// index and the body file, in a fixed order. The store loads its own files
// ("FolderSettings.dat", "ServerDel.dat", "UnRead.dat", "MailHead.dat",
// "Mail.dat"); the files that belong to other subsystems are loaded by the
// loaders the start-up hands in, and a loader left empty does nothing (its
// list stays empty).

#include <functional>
#include <string>

namespace zora {

struct ProfileLoaders {
    std::function<void()> MailAccounts;     // "MailAccount.dat"
    std::function<void()> Actions;          // "Actions.dat"
    std::function<void()> Calendar;         // "Calendar.dat"
    std::function<void()> ReceiptAddresses; // "ReceiptAddr.dat"
    // The damage check, run with the index loaded and "Mail.dat" open when
    // the profile asks for a store check at start.
    std::function<void()> CheckMailFile;
    std::function<void()> Contacts;  // "Contact.dat"
    std::function<void()> Addresses; // "Address.dat"
    std::function<void()> Templates; // "Template.dat"
    std::function<void()> Bayes;     // "Bayes.dat"
    std::function<void()> CountProgramStart;
};

// The windows the loading talks to.
class LoadDatabaseUi {
public:
    virtual ~LoadDatabaseUi() = default;
    virtual void ShowMessage(const std::string& text) = 0;
    // Asks the application to end once the start-up stage returns.
    virtual void Terminate() = 0;
};

// Main thread, no worker running. First a password change that a crash cut
// short is completed or undone (store/store_rekeying.h). The password typed at login
// (TypedPassword) is checked against the verifier in line 25 of "Setup.ini".
// A wrong password shows "Wrong password",
// puts ExitMarker into LoginPassword, asks the application to end and loads
// nothing more. A failing step shows "Failure at " and the step's name.
// Damage found in the loaded index and body file is shown once, naming the
// files and the records; the loading goes on.
void LoadDatabase(const ProfileLoaders& loaders, LoadDatabaseUi& ui);

} // namespace zora

/*
 * Builds a temporary program folder on disk for the start-up tests, so that a start runs without
 * touching a real installation. The constructor lays out the language file and the runtime folder;
 * Users then writes the user list and the profile folders, and Setup one user's settings. The
 * paths all hang off the temporary directory member, which has to stay declared before the program
 * path built from it.
 */
#include "tests/app/program_folder.h"

#include "core/password_verifier.h"
#include "core/setup_ini.h"
#include "core/string_list.h"
#include "core/user_profiles.h"
#include "tests/support/paths.h"

#include <filesystem>
#include <sys/stat.h>

namespace zora::test {

namespace fs = std::filesystem;

// Tests compare this list whole, so a step that is logged twice stands here twice.
const std::vector<std::string> kStartupSteps = {"Create directories", "Load and check database",
                                                "Load sounds",        "Run backup",
                                                "Load menus",         "Load groups",
                                                "Load contacts",      "Load proxy",
                                                "Load settings",      "Load design",
                                                "Load language",      "Load actions",
                                                "Load windowsize",    "Load templates",
                                                "Load images",        "Load accounts",
                                                "Load rss",           "Move mails",
                                                "Clear trash",        "Clear trash",
                                                "Check folderdate",   "Load folders",
                                                "Open folder",        "Create handle"};

ProgramFolderFixture::ProgramFolderFixture() : program_(dir_.path() + "/prog/") {
    fs::create_directories(program_ + "Languages");
    fs::copy_file(SourceDir() + "/resources/Languages/English.txt", program_ + "Languages/English.txt");
    // A runtime folder must belong to its owner alone; the mode is set explicitly because the
    // umask decides what creation gives.
    fs::create_directory(Runtime());
    ::chmod(Runtime().c_str(), 0700);
}

void ProgramFolderFixture::Users(std::initializer_list<const char*> names) {
    StringList users = NewUserList();
    for (const char* name : names) {
        users.Add(name);
        fs::create_directories(program_ + name);
    }
    SaveUserList(program_, users);
}

void ProgramFolderFixture::Setup(const std::string& user, const std::function<void(Settings&)>& change,
                                 const std::string& password) {
    Settings settings;
    settings.ShowTipsAtStart = false;
    if (change) change(settings);
    std::vector<std::string> lines = EncodeSetupLines(settings);
    // Index 25 holds the password verifier; without a password the encoded default stays.
    if (!password.empty()) lines[25] = MakePasswordVerifier(password);
    fs::create_directories(program_ + user);
    StringList(lines).SaveToFile(program_ + user + "/Setup.ini");
}

bool ProgramFolderFixture::Exists(const std::string& name) const {
    std::error_code ec;
    // Looks at the link and not its target, so a dangling link counts as existing; an error counts
    // as missing.
    return fs::exists(fs::symlink_status(program_ + name, ec));
}

} // namespace zora::test

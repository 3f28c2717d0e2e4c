#pragma once
// A program folder for start-up tests: the English language file, users,
// their profiles and settings, and a private runtime folder for the
// single-instance files.

#include "core/settings_store.h"
#include "tests/support/temp_dir.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace zora::test {

// The step texts of the first start of a process whose profile has its
// settings, in their order.
extern const std::vector<std::string> kStartupSteps;

class ProgramFolderFixture {
public:
    ProgramFolderFixture();

    // Ends in "/".
    const std::string& Program() const { return program_; }
    std::string Runtime() const { return dir_.path() + "/run"; }
    TempDir& Dir() { return dir_; }

    // "UserAccount.dat" with these names, each with a profile folder.
    void Users(std::initializer_list<const char*> names);
    // A complete "Setup.ini" for the user: the first-start values with the
    // tips off, then the change; a password when one is given.
    void Setup(const std::string& user, const std::function<void(Settings&)>& change = {},
               const std::string& password = {});
    std::string Read(const std::string& name) const { return dir_.read("prog/" + name); }
    void Write(const std::string& name, const std::string& bytes) { dir_.write("prog/" + name, bytes); }
    bool Exists(const std::string& name) const;

private:
    TempDir dir_;
    std::string program_;
};

} // namespace zora::test

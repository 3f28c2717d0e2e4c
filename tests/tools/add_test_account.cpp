// Writes a POP3 (with --imap an IMAP) account of the running test peers'
// dovecot into a profile of a program folder, with a dovecot user of its own
// holding the given messages (in its INBOX), so that the program can check
// it without setting it up in its windows. The next start opens the
// account's incoming folder, as the main
// window's folder tree cannot be clicked yet. Run it while the program is not
// running. See tests/peers/README.md.
//   add-test-account [--login NAME --password-file FILE] [--tls] [--leave-off] [--imap]
//                    PROGRAM_FOLDER PROFILE ACCOUNT [MESSAGE_FILE...]

#include "core/core_globals.h"
#include "core/string_list.h"
#include "tests/support/peers.h"
#include "tests/tools/headless_check.h"
#include "tests/tools/test_account.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

constexpr std::size_t kCurrentFolderLine = 33;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

int Usage() {
    std::cerr
        << "usage: add-test-account [--login NAME --password-file FILE] [--tls] [--leave-off] [--imap]\n"
           "                        PROGRAM_FOLDER PROFILE ACCOUNT [MESSAGE_FILE...]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using namespace zora;
    std::string login, passwordFile;
    bool tls = false, leaveOn = true, imap = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--login" && i + 1 < argc) {
            login = argv[++i];
        } else if (arg == "--password-file" && i + 1 < argc) {
            passwordFile = argv[++i];
        } else if (arg == "--tls") {
            tls = true;
        } else if (arg == "--imap") {
            imap = true;
        } else if (arg == "--leave-off") {
            leaveOn = false;
        } else if (arg.rfind("--", 0) == 0) {
            return Usage();
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() < 3 || login.empty() != passwordFile.empty()) return Usage();
    try {
        test::MailUser user;
        if (login.empty()) {
            user = test::NewMailUser(positional[2]);
        } else {
            user.name = login;
            std::istringstream(ReadWhole(passwordFile)) >> user.password;
            user.maildir = test::PeerValue("MAIL_ROOT") + "/" + login + "/Maildir";
        }
        for (std::size_t i = 3; i < positional.size(); ++i)
            test::DeliverMessage(user.maildir, ReadWhole(positional[i]));

        test::OpenProfile(positional[0], positional[1]);
        TMailAccount account = imap ? test::DovecotImapAccount(positional[2], user.name, user.password, tls)
                                    : test::DovecotPop3Account(positional[2], user.name, user.password, tls);
        account.LeaveOnServer = leaveOn;
        test::AddAccountWithFolders(account);
        test::CloseProfile();
        // The folder the start opens; the program writes the line empty again.
        StringList setup;
        setup.LoadFromFile(UserFolder + "Setup.ini");
        if (setup.Count() <= kCurrentFolderLine) throw std::runtime_error("a short \"Setup.ini\"");
        setup.Lines()[kCurrentFolderLine] = account.IncomingFolder;
        setup.SaveToFile(UserFolder + "Setup.ini");

        // A password handed in by file stays out of the output; a new user's is
        // needed to reach its mailbox by hand.
        std::cout << "account \"" << account.Name << "\": " << (imap ? "IMAP " : "POP3 ")
                  << account.IncomingHost << ":" << account.IncomingPort << (tls ? " over TLS" : "")
                  << ", user " << user.name << (login.empty() ? ", password " + user.password : std::string())
                  << "\n";
        std::cout << "maildir " << user.maildir << ", " << positional.size() - 3 << " messages delivered\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "add-test-account: " << e.what() << "\n";
        return 1;
    }
}

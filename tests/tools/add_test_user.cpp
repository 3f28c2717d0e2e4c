// Makes a dovecot user of the running test peers holding the given
// messages, and prints what an account of it needs (login, password, host
// and ports), for setting the account up in the program's own windows. See
// tests/peers/README.md.
//   add-test-user HINT [MESSAGE_FILE...]

#include "tests/support/peers.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    using namespace zora;
    if (argc < 2) {
        std::cerr << "usage: add-test-user HINT [MESSAGE_FILE...]\n";
        return 2;
    }
    try {
        const test::MailUser user = test::NewMailUser(argv[1]);
        for (int i = 2; i < argc; ++i) {
            std::ifstream in(argv[i], std::ios::binary);
            if (!in) throw std::runtime_error(std::string("cannot read ") + argv[i]);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            test::DeliverMessage(user.maildir, bytes.str());
        }
        std::cout << "login " << user.name << "\npassword " << user.password << "\nhost "
                  << test::PeerValue("TLS_HOST") << "\nPOP3 " << test::PeerValue("POP3_PORT") << ", POP3S "
                  << test::PeerValue("POP3S_PORT") << ", IMAP " << test::PeerValue("IMAP_PORT") << ", IMAPS "
                  << test::PeerValue("IMAPS_PORT") << ", SMTP " << test::PeerValue("SMTP_PORT")
                  << "\ntrust " << test::PeerValue("CA_FILE") << " (SSL_CERT_FILE)\nmaildir " << user.maildir
                  << ", " << argc - 2 << " messages delivered\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "add-test-user: " << e.what() << "\n";
        return 1;
    }
}

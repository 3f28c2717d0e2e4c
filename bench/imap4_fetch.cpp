// Fetches every message of an IMAP mailbox over implicit TLS the way the
// mail check does (SELECT, the UIDs and flags and then the sizes in a range
// FETCH each, then each message undecoded, sent ahead) and writes each to a
// file of its own. bench/imap4_fetch.sh times it beside mbsync.
//   imap4_fetch HOST PORT USER PASSWORD_FILE CA_FILE OUT_DIR

#include "maillib/imap4_client.h"
#include "maillib/socket_handler.h"

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: imap4_fetch HOST PORT USER PASSWORD_FILE CA_FILE OUT_DIR\n";
        return 2;
    }
    try {
        zora::TIdIMAP4 imap;
        auto* tls = new zora::TIdSSLIOHandlerSocketOpenSSL;
        tls->SSLOptions.RootCertFile = argv[5];
        imap.SetIOHandler(tls, true);
        imap.SetUseTLS(zora::utUseImplicitTLS);
        imap.Host = argv[1];
        imap.Port = std::stoi(argv[2]);
        imap.Username = argv[3];
        std::ifstream passwordFile(argv[4]);
        std::getline(passwordFile, imap.Password);
        imap.Connect();
        if (!imap.SelectMailBox("INBOX")) throw std::runtime_error("SELECT refused");
        const int count = imap.MailBox().TotalMsgs;
        zora::StringList uids;
        zora::StringList states;
        if (!imap.RetrieveUIDsAndStates(1, count, uids, states))
            throw std::runtime_error("FETCH of UIDs refused");
        std::vector<std::int64_t> sizes;
        if (!imap.RetrieveMsgSizes(1, count, sizes)) throw std::runtime_error("FETCH of sizes refused");
        std::int64_t listed = 0;
        for (const std::int64_t size : sizes)
            listed += size;
        std::vector<int> numbers;
        for (int n = 1; n <= count; ++n)
            numbers.push_back(n);
        imap.PlanRetrievals(numbers);
        std::int64_t bytes = 0;
        for (int n = 1; n <= count; ++n) {
            std::ostringstream message;
            if (!imap.RetrieveNoDecodeToStream(n, message))
                throw std::runtime_error("FETCH " + std::to_string(n) + " refused");
            std::ofstream out(std::string(argv[6]) + "/" + uids[static_cast<std::size_t>(n - 1)] + ".eml",
                              std::ios::binary);
            out << message.view();
            if (!out.flush()) throw std::runtime_error("cannot write message " + std::to_string(n));
            bytes += static_cast<std::int64_t>(message.view().size());
        }
        imap.Disconnect();
        if (bytes != listed) throw std::runtime_error("the sizes listed and fetched differ");
        std::cout << count << " messages, " << bytes << " bytes\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "imap4_fetch: " << e.what() << "\n";
        return 1;
    }
}

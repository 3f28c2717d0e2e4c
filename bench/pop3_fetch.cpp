// Fetches every message of a POP3 mailbox over implicit TLS the way the
// mail check does (STAT, UIDL, LIST, then RETR per message, sent ahead when
// the server offers pipelining) and writes each to a file of its own. bench/pop3_fetch.sh times it beside
// mpop.
//   pop3_fetch HOST PORT USER PASSWORD_FILE CA_FILE OUT_DIR

#include "maillib/pop3_client.h"
#include "maillib/socket_handler.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: pop3_fetch HOST PORT USER PASSWORD_FILE CA_FILE OUT_DIR\n";
        return 2;
    }
    try {
        zora::TIdPOP3 pop3;
        auto* tls = new zora::TIdSSLIOHandlerSocketOpenSSL;
        tls->SSLOptions.RootCertFile = argv[5];
        pop3.SetIOHandler(tls, true);
        pop3.SetUseTLS(zora::utUseImplicitTLS);
        pop3.Host = argv[1];
        pop3.Port = std::stoi(argv[2]);
        pop3.Username = argv[3];
        std::ifstream passwordFile(argv[4]);
        std::getline(passwordFile, pop3.Password);
        pop3.Connect();
        const int count = pop3.CheckMessages();
        zora::CapturedLines ids;
        pop3.UIDL(ids);
        std::vector<int> numbers;
        for (int n = 1; n <= count; ++n)
            numbers.push_back(n);
        std::vector<std::int64_t> sizes;
        if (!pop3.RetrieveMsgSizes(numbers, sizes)) throw std::runtime_error("LIST refused");
        pop3.PlanRetrievals(numbers);
        std::int64_t bytes = 0;
        std::string message;
        for (int n = 1; n <= count; ++n) {
            if (!pop3.RetrieveRaw(n, message))
                throw std::runtime_error("RETR " + std::to_string(n) + " refused");
            std::ofstream out(std::string(argv[6]) + "/" + std::to_string(n) + ".eml", std::ios::binary);
            out << message;
            if (!out.flush()) throw std::runtime_error("cannot write message " + std::to_string(n));
            bytes += static_cast<std::int64_t>(message.size());
        }
        pop3.Disconnect();
        std::cout << count << " messages, " << bytes << " bytes\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "pop3_fetch: " << e.what() << "\n";
        return 1;
    }
}

// Builds outgoing mails from message files (each file's text the plain body
// of one mail) and sends them one by one to an SMTP server over implicit TLS
// with AUTH LOGIN, each on a connection of its own, as the send path does.
// bench/smtp_send.sh times it beside msmtp.
//   smtp_send write HOST PORT USER PASSWORD_FILE LIST_FILE COUNT OUT_DIR
//     writes the built mails as OUT_DIR/N.eml (for msmtp) and sends nothing
//   smtp_send send  HOST PORT USER PASSWORD_FILE LIST_FILE COUNT OUT_DIR
//     builds and sends them

#include "transfer/smtp_send.h"

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "maillib/message.h"
#include "transfer/outgoing_message.h"

#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 9) {
        std::cerr << "usage: smtp_send write|send HOST PORT USER PASSWORD_FILE LIST_FILE COUNT OUT_DIR\n";
        return 2;
    }
    try {
        const std::string mode = argv[1];
        zora::CreateGlobalLists();
        zora::UserFolder = std::string(argv[8]) + "/";
        zora::TMailAccount account;
        account.Name = "bench";
        account.DisplayName = "Bench Sender";
        account.Address = "sender@zora.test";
        account.SmtpHost = argv[2];
        account.SmtpPort = std::stoi(argv[3]);
        account.SmtpSslMode = 1;
        account.SmtpAuth = true;
        account.SmtpLogin = argv[4];
        std::ifstream passwordFile(argv[5]);
        std::getline(passwordFile, account.SmtpPassword);
        account.SavePassword = true;
        std::vector<std::string> files;
        std::ifstream list(argv[6]);
        for (std::string line; std::getline(list, line);)
            if (!line.empty()) files.push_back(line);
        const int count = std::stoi(argv[7]);
        std::vector<std::string> bodies;
        for (const std::string& file : files)
            bodies.push_back(zora::ReadFileToString(file));

        zora::SmtpComponents smtp;
        std::int64_t bytes = 0;
        for (int i = 0; i < count; ++i) {
            zora::OutgoingMail mail;
            mail.ToText = "bench@zora.test";
            mail.Subject = "Bench message " + std::to_string(i);
            mail.TextBody.SetText(bodies[static_cast<std::size_t>(i) % bodies.size()]);
            std::unique_ptr<zora::TIdMessage> message;
            zora::TMailFile record;
            if (const std::string error = zora::BuildOutgoingMessage(mail, account, message, record);
                !error.empty())
                throw std::runtime_error(error);
            if (mode == "write") {
                const std::string raw = zora::MessageFileText(*message);
                std::ofstream out(std::string(argv[8]) + "/" + std::to_string(i) + ".eml", std::ios::binary);
                out << raw;
                bytes += static_cast<std::int64_t>(raw.size());
                continue;
            }
            if (const std::string error = zora::SmtpSendMessage(*message, account, smtp); !error.empty())
                throw std::runtime_error(error);
        }
        std::cout << count << " messages" << (mode == "write" ? ", " + std::to_string(bytes) + " bytes" : "")
                  << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "smtp_send: " << e.what() << "\n";
        return 1;
    }
}

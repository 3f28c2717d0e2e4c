#pragma once
// Handing one finished message to the mail server of one account: the
// caller's SMTP client is set up with the account's server, security mode,
// login and the outgoing proxy, logs in to the incoming server first when
// the account asks for it, connects, sends and disconnects. An httpmail
// account's mail goes to HttpMailSend instead.
//
// Never throws: the result is the empty text when the mail went out, else
// the text of the step that failed ("Could not set account-settings",
// "Could not connect to the server", "Could not send the message") with
// the reason in brackets: what went wrong and, where the server refused, its
// own reply. An account that asks for authentication never sends without
// it; a server offering no mechanism the client has is named with what it
// offers. No password prompt is shown on a thread that cannot show one.

#include "maillib/smtp_client.h"
#include "maillib/socket_handler.h"
#include "platform/socks.h"
#include "store/mail_records.h"

#include <string>

namespace zora {

class PasswordPrompt;
class TIdMessage;

inline constexpr const char* kSmtpMailAgent = "Zora-Mail";

// The caller's set: one client with its handlers, reused from mail to mail.
struct SmtpComponents {
    SmtpComponents() = default;
    SmtpComponents(const SmtpComponents&) = delete;
    SmtpComponents& operator=(const SmtpComponents&) = delete;
    ~SmtpComponents() { Client.Disconnect(false); }

    TIdIOHandlerStack Plain;
    TIdSSLIOHandlerSocketOpenSSL Tls;
    TIdSocksInfo Socks;
    TIdSMTP Client; // last: it goes before the handlers it uses
};

// mainThreadPrompt: the prompt a call on the main thread may show for an
// account that keeps no password (none: only a password typed earlier in
// the session is used). Workers ask the main thread through the request
// flags.
std::string SmtpSendMessage(TIdMessage& message, const TMailAccount& account, TIdSMTP& smtp,
                            TIdSSLIOHandlerSocketOpenSSL& tls, TIdSocksInfo& socks, TIdIOHandlerStack& plain,
                            PasswordPrompt* mainThreadPrompt = nullptr);
std::string SmtpSendMessage(TIdMessage& message, const TMailAccount& account, SmtpComponents& set,
                            PasswordPrompt* mainThreadPrompt = nullptr);

// The three envelope lines the httpmail path puts before the message:
// "MAIL FROM: " the display name in double quotes (escaped) " <" address
// ">", "RCPT TO:" every recipient in angle brackets joined by ", ", "".
StringList HttpMailEnvelope(TIdMessage& message, const TMailAccount& account);

} // namespace zora

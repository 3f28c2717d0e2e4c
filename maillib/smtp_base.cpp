/*
 * Opens an SMTP session and sends messages through it. Connect reads the greeting and SendGreeting
 * fills Capabilities, which StartTLS and SendTransaction consult later. SendTransaction checks the
 * addresses, then sends the commands one at a time or in one batch. A refused command is raised as
 * EIdSMTPReplyError after an attempt to reset the transaction where one was begun; other failures
 * during the transaction close the connection.
 */
#include "maillib/smtp_base.h"

#include "maillib/machine_info.h"
#include "maillib/socket_handler.h"

#include <optional>

namespace zora {

namespace {

// An address goes between "<" and ">" on a command line: a line break would
// start a command of its own, a ">" would end the address early and let the
// rest pass as parameters.
void CheckEnvelopeAddress(const std::string& address) {
    std::string shown;
    bool bad = false;
    for (const char c : address) {
        // Where char is signed, a byte of 0x80 or more would be negative and pass for a control
        // character without this cast.
        const auto byte = static_cast<unsigned char>(c);
        const bool refused = byte < 0x20 || byte == 0x7F || c == '<' || c == '>';
        bad = bad || refused;
        // Control characters are shown as "?", so the exception text cannot contain a line break
        // itself.
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    if (bad)
        throw EIdSMTPInvalidAddress(
            "An address with a line break, a control character or an angle bracket cannot be used: \"" +
            shown + "\"");
}

} // namespace

TIdSMTPBase::TIdSMTPBase() : TIdMessageClient(MakeReply<TIdReplySMTP>, 25, 465) {}

void TIdSMTPBase::SetUseEhlo(bool value) {
    useEhlo_ = value;
    // Pipelining needs the capability list that only EHLO brings, so the two setters never leave
    // it on with EHLO off.
    if (!value) pipeLine_ = false;
}

void TIdSMTPBase::SetPipeLine(bool value) {
    pipeLine_ = value;
    if (value) useEhlo_ = true;
}

void TIdSMTPBase::Connect() {
    TIdMessageClient::Connect();
    try {
        GetResponse(220);
        // Saved before SendGreeting, whose replies replace the last result.
        Greeting().Assign(LastCmdResult());
        SendGreeting();
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TIdSMTPBase::SendGreeting() {
    Capabilities.Clear();
    std::string name = HeloName.empty() ? LocalComputerName() : HeloName;
    if (name.empty()) name = "localhost";
    // No code is demanded here, so a server that refuses EHLO gets HELO instead, and Capabilities
    // stays empty.
    if (useEhlo_ && SendCmd("EHLO " + name) == 250) {
        Capabilities = LastCmdResult().Text;
        if (!Capabilities.Empty()) Capabilities.Delete(0); // the server's own name
        return;
    }
    SendCmd("HELO " + name, 250);
}

void TIdSMTPBase::StartTLS() {
    const TIdSSLIOHandlerSocketOpenSSL* tls = TLSHandler();
    if (tls == nullptr || UseTLS() == utNoTLSSupport || !tls->PassThrough()) return;
    try {
        if (Capabilities.IndexOf("STARTTLS") < 0) TLSNotAvailable();
        if (SendCmd("STARTTLS") != 220) TLSNegCmdFailed();
        TLSHandshake();
        // What the server offered before the handshake no longer counts; greeting again rebuilds
        // Capabilities over the encrypted connection.
        SendGreeting();
    } catch (...) {
        Disconnect();
        throw;
    }
}

void TIdSMTPBase::SendTransaction(const std::string& sender, const std::vector<std::string>& recipients,
                                  const std::function<void()>& writeData) {
    // These checks stand outside the try: nothing has been sent yet, so a bad address or an empty
    // list leaves the connection open.
    CheckEnvelopeAddress(sender);
    for (const std::string& recipient : recipients)
        CheckEnvelopeAddress(recipient);
    if (recipients.empty()) throw EIdSMTPException("The message has no recipients.");
    try {
        if (pipeLine_ && Capabilities.IndexOf("PIPELINING") >= 0) {
            SendPipelining(sender, recipients, writeData);
        } else {
            SendNoPipelining(sender, recipients, writeData);
        }
    } catch (const EIdSMTPReplyError&) {
        throw; // the session is still in step with the server
    } catch (...) {
        // No sign-off: the failure may have come in the middle of the message, where a QUIT would
        // be read as part of its text.
        Disconnect(false);
        throw;
    }
}

void TIdSMTPBase::SendNoPipelining(const std::string& sender, const std::vector<std::string>& recipients,
                                   const std::function<void()>& writeData) {
    SendCmd("RSET");
    SendCmd("MAIL FROM: <" + sender + ">", 250);
    try {
        std::size_t refused = 0;
        for (const std::string& recipient : recipients) {
            const int code = SendCmd("RCPT TO:<" + recipient + ">");
            if (code == 250 || code == 251) continue;
            ++refused;
            if (!ProceedAfterRefusal(recipient)) RaiseExceptionForLastCmdResult();
        }
        // With two recipients answered 250 and 550, refused is 1 and DATA follows if the handler
        // agreed. With both refused it is 2, and the last refusal is raised even though the
        // handler agreed to both.
        if (refused == recipients.size()) RaiseExceptionForLastCmdResult();
        SendCmd("DATA", 354);
        WriteData(writeData);
        SendCmd(".", 250);
    } catch (const EIdSMTPReplyError&) {
        ResetQuietly();
        throw;
    }
}

void TIdSMTPBase::SendPipelining(const std::string& sender, const std::vector<std::string>& recipients,
                                 const std::function<void()>& writeData) {
    TIdIOHandler& io = *IOHandler();
    io.WriteBufferOpen();
    try {
        io.WriteLn("RSET");
        io.WriteLn("MAIL FROM: <" + sender + ">");
        for (const std::string& recipient : recipients)
            io.WriteLn("RCPT TO:<" + recipient + ">");
        io.WriteLn("DATA");
        io.WriteBufferClose();
    } catch (...) {
        io.WriteBufferCancel();
        throw;
    }

    // The first refusal is the one raised; every reply is still read.
    std::optional<EIdSMTPReplyError> held;
    auto hold = [&] {
        // Copied at once, because the next GetResponse overwrites the last result. Later refusals
        // do not replace the first.
        if (!held) held.emplace(LastSMTPResult().ReplyError());
    };
    // Replies come in the order of the commands, one each: three recipients make 1 + 1 + 3 + 1 =
    // 6. Leaving one unread would shift all that follow.
    if (GetResponse() != 250) hold(); // RSET
    if (GetResponse() != 250) hold(); // MAIL FROM
    std::size_t refused = 0;
    for (const std::string& recipient : recipients) {
        const int code = GetResponse();
        if (code == 250 || code == 251) continue;
        ++refused;
        if (!held && !ProceedAfterRefusal(recipient)) hold();
    }
    if (!held && refused == recipients.size()) hold();
    if (GetResponse() == 354) {
        if (held) {
            // The data phase cannot be left without sending the message to
            // the recipients that were accepted; closing drops it instead.
            Disconnect(false);
            // SendTransaction passes this on like other refusals, so a caller can get a reply
            // error with the connection already closed.
            throw *held;
        }
        WriteData(writeData);
        if (SendCmd(".") != 250) hold();
    } else {
        hold();
    }
    if (held) {
        ResetQuietly();
        throw *held;
    }
}

bool TIdSMTPBase::ProceedAfterRefusal(const std::string& address) {
    if (!OnFailedRecipient) return false;
    // A handler that leaves this alone lets the sending go on; without a handler, the first
    // refusal stops it.
    bool proceed = true;
    OnFailedRecipient(*this, address, LastCmdResult().Code(), LastCmdResult().TextAsString(), proceed);
    return proceed;
}

void TIdSMTPBase::WriteData(const std::function<void()>& writeData) {
    TIdIOHandler& io = *IOHandler();
    io.WriteBufferOpen(io.SendBufferSize);
    try {
        writeData();
        // The buffer is closed before the caller sends ".", which must follow the message.
        // writeData has to end with a line break so that the dot stands on its own line.
        io.WriteBufferClose();
    } catch (...) {
        io.WriteBufferCancel();
        throw;
    }
}

void TIdSMTPBase::ResetQuietly() {
    try {
        SendCmd("RSET");
    } catch (const std::exception&) {
        // The refusal is what the caller needs to see.
    }
}

} // namespace zora

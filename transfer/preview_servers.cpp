/*
 * Lets the preview read a POP3 or an IMAP connection through the same four calls. Each server call
 * runs inside Guarded, which turns an exception into false, so a refused command and a lost
 * connection look alike to the caller. Connected tells them apart afterwards by asking the
 * client's handler. The clients are held by reference and must outlive these objects.
 */
#include "transfer/preview_servers.h"

#include "maillib/imap4_client.h"
#include "maillib/message.h"
#include "maillib/pop3_client.h"

#include <exception>
#include <sstream>

namespace zora {

namespace {

bool Opened(const TIdIOHandler* handler) {
    // A client that has no handler yet counts as not connected.
    return handler != nullptr && handler->Opened();
}

// A refusal or a broken connection is a false: the preview shows it.
template <typename F>
bool Guarded(F&& f) {
    try {
        return f();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool Pop3PreviewServer::FetchHeader(int number, TIdMessage& header, std::int64_t& size,
                                    bool& flaggedDeleted) {
    // Set before the guarded calls, so it holds false even when they fail; TOP and LIST report no
    // deletion mark.
    flaggedDeleted = false;
    return Guarded([&] {
        if (!client_.RetrieveHeader(number, header)) return false;
        size = client_.RetrieveMsgSize(number);
        return true;
    });
}

bool Pop3PreviewServer::FetchWhole(int number, std::string& raw) {
    return Guarded([&] { return client_.RetrieveRaw(number, raw); });
}

void Pop3PreviewServer::KeepAlive() {
    // The lambda returns true only to suit Guarded; the result is dropped, so a failed NOOP goes
    // unreported here.
    Guarded([&] {
        client_.KeepAlive();
        return true;
    });
}

bool Pop3PreviewServer::Connected() const {
    return Opened(client_.IOHandler());
}

bool ImapPreviewServer::FetchHeader(int number, TIdMessage& header, std::int64_t& size,
                                    bool& flaggedDeleted) {
    return Guarded([&] {
        if (!client_.RetrieveHeader(number, header)) return false;
        TIdMessageFlags flags = 0;
        if (!client_.RetrieveFlags(number, flags)) return false;
        flaggedDeleted = (flags & mfDeleted) != 0;
        size = client_.RetrieveMsgSize(number);
        // A negative size is a failure too, although header, flaggedDeleted and size have been
        // written by then: the caller may use them only after true.
        return size >= 0;
    });
}

bool ImapPreviewServer::FetchWhole(int number, std::string& raw) {
    return Guarded([&] {
        std::ostringstream bytes;
        if (!client_.RetrieveNoDecodeToStream(number, bytes)) return false;
        // Assigned only after a complete retrieval, so a failure leaves raw as it was; moving the
        // buffer out spares a copy of the whole mail.
        raw = std::move(bytes).str();
        return true;
    });
}

void ImapPreviewServer::KeepAlive() {
    Guarded([&] {
        client_.KeepAlive();
        return true;
    });
}

bool ImapPreviewServer::Connected() const {
    return Opened(client_.IOHandler());
}

} // namespace zora

#pragma once
// The connected POP3 and IMAP clients of a check as the preview reads them.

#include "transfer/server_preview.h"

namespace zora {

class TIdPOP3;
class TIdIMAP4;

// TOP n 0 and LIST n; RETR n; NOOP.
class Pop3PreviewServer : public PreviewServer {
public:
    explicit Pop3PreviewServer(TIdPOP3& client) : client_(client) {}
    bool FetchHeader(int number, TIdMessage& header, std::int64_t& size, bool& flaggedDeleted) override;
    bool FetchWhole(int number, std::string& raw) override;
    void KeepAlive() override;
    bool Connected() const override;

private:
    TIdPOP3& client_;
};

// FETCH n (RFC822.HEADER), (FLAGS) and (RFC822.SIZE) in the selected
// mailbox; the undecoded message; NOOP.
class ImapPreviewServer : public PreviewServer {
public:
    explicit ImapPreviewServer(TIdIMAP4& client) : client_(client) {}
    bool FetchHeader(int number, TIdMessage& header, std::int64_t& size, bool& flaggedDeleted) override;
    bool FetchWhole(int number, std::string& raw) override;
    void KeepAlive() override;
    bool Connected() const override;

private:
    TIdIMAP4& client_;
};

} // namespace zora

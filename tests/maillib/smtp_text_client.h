#pragma once
// An SMTP client that sends raw message text, dot-stuffed on the way out,
// through the same transaction as a message: the transaction's tests need
// no message model.

#include "core/string_list.h"
#include "maillib/smtp_client.h"

#include <string>
#include <vector>

namespace zora::test {

class TextSMTP : public TIdSMTP {
public:
    // Authenticates, then sends the text's lines (each followed by CR LF).
    void SendText(const std::string& sender, const std::vector<std::string>& recipients,
                  const std::string& text) {
        Authenticate();
        SendTransaction(sender, recipients, [&] {
            for (const std::string& line : SplitLines(text))
                IOHandler()->WriteLn(!line.empty() && line[0] == '.' ? "." + line : line);
        });
    }
};

} // namespace zora::test

/*
 * Brings text written with bare LF into CR LF form by cutting it into lines and joining them
 * again, and builds the account the filing tests use.
 */
#include "tests/transfer/retrieved_mail.h"

namespace zora::test {

std::vector<std::string> RetrievedLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // A final LF starts no further line: "a\n" gives one line, "a\n\nb" gives "a", "" and "b".
        start = end + 1;
    }
    return lines;
}

std::string Retrieved(const std::string& text) {
    std::string raw;
    for (const std::string& line : RetrievedLines(text))
        raw += line + "\r\n";
    return raw;
}

TMailAccount HomeAccount() {
    TMailAccount account;
    account.Name = "Home";
    account.Address = "Me@Example.org";
    account.IncomingFolder = "\\Inbox\\";
    return account;
}

} // namespace zora::test

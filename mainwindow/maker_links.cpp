#include "mainwindow/maker_links.h"

#include "core/version_check.h"

namespace zora {

std::string RegisterSubject() {
    return "Register Zora-Mail:_" + std::string(kProgramVersion);
}

std::string PercentEncoded(std::string_view text, std::string_view keep) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || keep.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string FailureReportUrl(const std::string& address, const FailureReportFacts& facts) {
    const std::string version(kProgramVersion);
    const std::string body = "Zora-Mail: " + version +
                             "\rSettings:\rAuto-Checkmail: " + (facts.AutoCheck ? "True" : "False") + "\r" +
                             facts.AutoCheckInterval + "\rMail-Accounts:\r" + facts.Accounts +
                             (facts.Encrypted ? "\rEncrypted\r" : "\r\r") + facts.BrowserVersion;
    return "mailto:" + PercentEncoded(address, "@") +
           "?Subject=" + PercentEncoded("Failure from Zora-Mail:_" + version) +
           "&BODY=" + PercentEncoded(body);
}

} // namespace zora

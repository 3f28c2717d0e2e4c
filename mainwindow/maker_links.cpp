/*
 * Puts together the register subject and the failure report's mailto address as plain strings,
 * both carrying kProgramVersion; opening or sending them is left to the caller.
 */
#include "mainwindow/maker_links.h"

#include "core/text_helpers.h"
#include "core/version_check.h"

namespace zora {

std::string RegisterSubject() {
    return "Register Zora-Mail:_" + std::string(kProgramVersion);
}

std::string FailureReportUrl(const std::string& address, const FailureReportFacts& facts) {
    const std::string version(kProgramVersion);
    // Without encryption an empty line stands where "Encrypted" would, so the browser version
    // stays two lines below the accounts.
    const std::string body = "Zora-Mail: " + version +
                             "\rSettings:\rAuto-Checkmail: " + (facts.AutoCheck ? "True" : "False") + "\r" +
                             facts.AutoCheckInterval + "\rMail-Accounts:\r" + facts.Accounts +
                             (facts.Encrypted ? "\rEncrypted\r" : "\r\r") + facts.BrowserVersion;
    return "mailto:" + PercentEncoded(address, "@") +
           "?Subject=" + PercentEncoded("Failure from Zora-Mail:_" + version) +
           "&BODY=" + PercentEncoded(body);
}

} // namespace zora

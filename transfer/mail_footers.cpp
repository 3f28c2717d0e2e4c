/*
 * Adds the footer to a copy of the body's lines and returns the joined text, leaving the caller's
 * list as it was. Both variants ask WantsFooter about the original text, so a body that went
 * through once is not given a second footer.
 */
#include "transfer/mail_footers.h"

#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/settings_store.h"
#include "core/version_check.h"

namespace zora {

namespace {

const std::string kHyphens(34, '-');

bool WantsFooter(const std::string& text) {
    return !text.empty() && CurrentSettings()->AddSignature && !ContainsText(kFooterText, text);
}

// Reads the version settings anew at each call, which happens only when a footer is really added.
std::string WebAddress() {
    return ReadVersionCheckSettings(ProgramFolder).HomePage;
}

} // namespace

std::string AppendTextFooter(const StringList& body) {
    StringList lines = body;
    if (WantsFooter(body.Text())) {
        for (const std::string& line :
             {std::string(), std::string(), kHyphens, std::string(kFooterText), WebAddress()})
            lines.Add(line);
    }
    return lines.Text();
}

std::string AppendHtmlFooter(const StringList& body) {
    StringList lines = body;
    if (WantsFooter(body.Text())) {
        for (const std::string& line :
             {std::string("<br><br>"), std::string("<br><br>"), "<br>" + kHyphens + "<br>",
              "<br>" + std::string(kFooterText) + "<br>", "<br>" + WebAddress() + "<br>"})
            lines.Add(line);
    }
    return lines.Text();
}

} // namespace zora

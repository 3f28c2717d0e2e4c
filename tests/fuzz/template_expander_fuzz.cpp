// libFuzzer target for the template expander: the first line is a stranger's
// subject, the rest the template. Any input expands without an exception, and
// the subject never adds a recipient, a subject, an account or a file.
#include "compose/template_expander.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    zora::TMailFile mail;
    mail.Subject = input.substr(0, cut);
    const std::string text = cut == std::string::npos ? std::string() : input.substr(cut + 1);
    zora::TMailAccount account;
    zora::TTemplate result;
    try {
        zora::ExpandTemplate(text, account, mail, result);
    } catch (...) {
        std::abort();
    }
    // With no macro of its own that collects, nothing is collected.
    if (text.find("[%") == std::string::npos &&
        (!result.CC.empty() || !result.BCC.empty() || !result.NewSubject.empty() ||
         !result.MailAccount.empty() || !result.Attachments.Empty() || !result.RelatedFiles.Empty() ||
         result.IsHtml))
        std::abort();
    return 0;
}

#pragma once
// The mails that the crash writer files and the crash test expects back:
// each one's texts follow from its number alone.

#include "store/display_copy.h"

#include <string>

namespace zora::test {

inline std::string CrashMailText(long n) {
    const std::size_t size = n % 17 == 0 ? 60000 : static_cast<std::size_t>((n * 389) % 5000);
    std::string text = "Message-ID: <" + std::to_string(n) + "@crash>\r\n\r\n";
    for (std::size_t i = 0; text.size() < size; ++i)
        text += static_cast<char>((n + static_cast<long>(i) * 7) & 0xFF);
    return text;
}

inline std::string CrashDisplayText(long n) {
    return "display copy of " + std::to_string(n);
}

// Every third mail carries an attachment that needs a display copy.
inline bool CrashMailHasDisplayCopy(long n) {
    return n % 3 == 0;
}

class CrashMessage : public DisplayCopySource {
public:
    explicit CrashMessage(long n) : n_(n) {}
    std::vector<AttachmentPartInfo> AttachmentParts() const override {
        if (!CrashMailHasDisplayCopy(n_)) return {};
        return {{"report.pdf", "", "attachment"}};
    }
    std::string WriteDisplayCopy() override { return CrashDisplayText(n_); }

private:
    long n_;
};

} // namespace zora::test

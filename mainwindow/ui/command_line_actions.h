#pragma once
// What a command line opens, from the own start or handed over by a second
// start; each request is logged under "zora.handover".

#include "core/command_line.h"

namespace zora {

class CommandLineActions : public CommandLineWindows {
public:
    void OpenMailViewer(const std::string& file) override;
    void ImportVCardToEditor(const std::string& file) override;
    void ForceForeground() override;
    void OpenNewMailWithAttachments(const std::string& attachmentText) override;
    void OpenMailtoEditor(const std::string& mailto) override;
};

// Logs the arguments of a hand-over or of the own start, one line each.
void LogArguments(const char* source, const std::vector<std::string>& arguments);
// A hand-over text that holds no argument list is logged and not acted on.
void RefuseHandOver(const std::string& text);

} // namespace zora

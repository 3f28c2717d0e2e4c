/*
 * Carries out command-line requests in the window layer. A CommandLineActions call logs its
 * argument in brackets and then hands over to a viewer, compose or address-book function, passing
 * Form1 where one is taken. ForceForeground goes straight to the main window and logs nothing
 * itself.
 */
#include "mainwindow/ui/command_line_actions.h"

#include "addressbook/ui/contact_imports.h"
#include "compose/mailto.h"
#include "compose/ui/open_windows.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/ui/main_window.h"

#include <QLoggingCategory>

namespace zora {

namespace {

Q_LOGGING_CATEGORY(lcHandOver, "zora.handover")

QString Quoted(const std::string& text) {
    // The brackets make an empty argument or outer blanks visible: "a b " is logged as [a b ].
    return QLatin1Char('[') + QString::fromStdString(text) + QLatin1Char(']');
}

} // namespace

void LogArguments(const char* source, const std::vector<std::string>& arguments) {
    qCInfo(lcHandOver).noquote() << source << arguments.size() << "arguments";
    for (const std::string& argument : arguments)
        qCInfo(lcHandOver).noquote() << "argument" << Quoted(argument);
}

// Only the size is logged, so the refused text itself does not reach the log.
void RefuseHandOver(const std::string& text) {
    qCWarning(lcHandOver).noquote() << "hand-over refused: no argument list in" << text.size() << "bytes";
}

void CommandLineActions::OpenMailViewer(const std::string& file) {
    qCInfo(lcHandOver).noquote() << "open viewer" << Quoted(file);
    zora::OpenMailViewer(file, Form1); // says so when it cannot
}

void CommandLineActions::ImportVCardToEditor(const std::string& file) {
    qCInfo(lcHandOver).noquote() << "open contact editor" << Quoted(file);
    // The namespace prefix is needed: without it the name would find this method and call it again
    // without end.
    zora::ImportVCardToEditor(file);
}

void CommandLineActions::ForceForeground() {
    // A request that arrives while there is no main window is dropped here.
    if (Form1 != nullptr) Form1->Show1Click();
}

void CommandLineActions::OpenNewMailWithAttachments(const std::string& attachmentText) {
    qCInfo(lcHandOver).noquote() << "new mail with attachments" << Quoted(attachmentText);
    OpenNewMailEditor("", "", "", "", attachmentText, Form1);
}

void CommandLineActions::OpenMailtoEditor(const std::string& mailto) {
    qCInfo(lcHandOver).noquote() << "new mail for" << Quoted(mailto);
    TMailHead head;
    ParseMailtoArgument(mailto, head);
    // Only the parsed parts are filled in; the attachment text stays empty, the reverse of
    // OpenNewMailWithAttachments.
    OpenNewMailEditor("", head.Address, head.Subject, head.Body, "", Form1);
}

} // namespace zora

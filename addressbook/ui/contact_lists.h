#pragma once
// The lists that show the contacts: the contacts window, the picker and the
// main window's list below the folder tree. Main thread only.

#include <functional>
#include <string>

#include <QPointer>

class QListWidget;
class QWidget;

namespace zora {

// The main window's contact list, when there is one.
extern QPointer<QListWidget> MainContactList;
// Opens a compose window for a new mail to the address; set by the main
// window.
extern std::function<void(const std::string& to)> WriteMailTo;

// Refills the three lists from the contact file (a contact without mail
// address is left out of the main window's list). A file that cannot be read
// is reported and leaves the lists empty.
void RefreshContactList();

// The contact file's error put in a box owned by the window.
void ShowContactFileError(QWidget* owner, const std::exception& error);

} // namespace zora

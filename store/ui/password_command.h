#pragma once
// The Encrypt page's "Set Password" button: the command and what it tells
// the user. The page holds the automatic check back around the call.
#include <QString>

class QWidget;

namespace zora {

// Sets, changes or removes the profile password (store/store_password.h)
// and shows "Encypted", "Decypted", message 34 while mail moves, or why the
// change failed. Main thread.
void SetPasswordCommand(QWidget* owner, bool passwordBoxChecked, const QString& password);

} // namespace zora

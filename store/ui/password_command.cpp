/*
 * Passes the password box and the typed password to SetStorePassword and turns the outcome into
 * one message at most. The change is complete or refused by the time the switch runs; nothing here
 * alters the store.
 */
#include "store/ui/password_command.h"

#include "core/language_texts.h"
#include "core/ui/modal_windows.h"
#include "store/store_password.h"

namespace zora {

void SetPasswordCommand(QWidget* owner, bool passwordBoxChecked, const QString& password) {
    const PasswordChange change = SetStorePassword(passwordBoxChecked, password.toStdString());
    switch (change.Outcome) {
    case PasswordOutcome::Busy:
        Modal().Message(owner, QString::fromStdString(InfoCaption), QString::fromStdString(MessageTexts[34]),
                        MessageKind::Information);
        break;
    case PasswordOutcome::Set:
        ShowMessage(QStringLiteral("Encypted"));
        break;
    case PasswordOutcome::Removed:
        ShowMessage(QStringLiteral("Decypted"));
        break;
    // Nothing was changed, so the user is told nothing.
    case PasswordOutcome::Unchanged:
        break;
    case PasswordOutcome::Failed:
        // The reason held in the result follows the fixed text on its own line.
        ShowErrorMessage(
            QStringLiteral("The password was not changed; the old one still opens the profile.\n") +
            QString::fromStdString(change.Error));
        break;
    }
}

} // namespace zora

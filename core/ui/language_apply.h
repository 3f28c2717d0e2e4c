#pragma once
// Putting the language texts into the windows, as the language tables
// (core/language_entries.h) say. Windows are found among the top-level
// widgets by object name, their controls (widgets, menu actions, menus) by
// object name below them. Main thread only.

#include "core/language_entries.h"

#include <QString>

class QObject;
class QWidget;

namespace zora {

// The text an assignment puts into its target.
QString AssignmentText(const LanguageAssignment& assignment);

// The first top-level window of that object name, or nullptr.
QWidget* FindWindow(const char* name);
// The object an assignment sets in that window (the window itself for an
// empty control), or nullptr when the window has no such object or the
// object cannot take that kind of text.
QObject* FindAssignmentTarget(QWidget& window, const LanguageAssignment& assignment);
// Sets the text; false when the target was not found.
bool ApplyAssignment(QWidget& window, const LanguageAssignment& assignment);

// Every assignment of the fixed windows, the item lists, the options tree
// and QuestionCaption (the message and tip tables are rebuilt by the
// language's loading, before this runs).
void ApplyLanguageToForms();
// Each open viewer window, with its word wrap and the program font.
void ApplyLanguageToViewers();
// One compose window, with the program font; all open ones.
void ApplyLanguageToEditor(QWidget& editor);
void ApplyLanguageToEditors();
void ApplyLanguageToPasswordPrompt();
// The four above in this order.
void ApplyLanguageToWindows();

} // namespace zora

#pragma once
// The list boxes of the options pages that show a list setting and the
// commands that edit it; every edit is saved at once.

#include "core/list_settings.h"
#include "core/ui/options_dialog.h"

class QAction;
class QBoxLayout;
class QListWidget;

namespace zora {

// A multi-select list of the setting; the Delete key deletes the selected entries.
QListWidget* ListSettingBox(TForm2& form, QBoxLayout* layout, const char* name, ListSetting list);
// A command of the list's context menu.
QAction* ListCommand(QListWidget* box, const char* name, const char* text, std::function<void()> run);
// The extension lists: context menu "Add" (asks in the input box) and "Delete".
QListWidget* ExtensionListBox(TForm2& form, QBoxLayout* layout, const char* name, ListSetting list,
                              const char* addName, const char* deleteName);

// Publishes and saves the edited list and shows it in the box; a failed save is shown.
void SaveEditedList(ListSetting list, StringList entries, QListWidget* box);
void ShowListIn(QListWidget* box, ListSetting list);
// The selected entries of the box, as the list holds them.
std::vector<std::string> SelectedEntries(QListWidget* box, ListSetting list);
// The list's text of a typed or shown entry, and back.
std::string EntryOfText(ListSetting list, const QString& text);
QString TextOfEntry(ListSetting list, const std::string& entry);

} // namespace zora

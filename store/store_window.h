#pragma once
// What the store's mail operations do to the main window: its preview pane,
// its status bar and its message list. The main window implements this and
// registers itself when it is created; without a window (a run of the store
// alone) the operations touch none. Main thread only.

#include <string>
#include <vector>

namespace zora {

// The sub-items of a message-list row that tie it to its index record.
struct MessageRowFields {
    std::string From; // UTF-8
    std::string ToAddress;
    std::string Subject;  // UTF-8
    std::string DateText; // the hidden stored date text
    std::string Folder;   // UTF-8
    std::string Id;
};

class MailListWindow {
public:
    virtual ~MailListWindow() = default;
    // Before mails are moved or removed: the preview's text pane emptied,
    // its browser pane hidden and its text pane shown.
    virtual void ClearPreview() = 0;
    // Status-bar panel 0: the message list's row count and language entry 706.
    virtual void ShowRowCount() = 0;

    // Deleting the selected rows of the message list:
    // "about:blank" in the preview browser, the attachment menu, the preview
    // text and the attachment list emptied.
    virtual void BlankPreview() = 0;
    // The selected rows in list order, and the index of the first (-1: none).
    virtual std::vector<MessageRowFields> SelectedRows() = 0;
    virtual long FirstSelectedRow() = 0;
    virtual void DeleteSelectedRows() = 0;
    // The list's first column fitted to the layout (FitListColumn).
    virtual void FitListColumn() = 0;
    // Selects the row and scrolls it into view; -1 selects nothing, an index
    // past the last row selects the last (SelectListItem).
    virtual void SelectListItem(long index) = 0;
};

// The main window, or nullptr.
extern MailListWindow* StoreWindow;

} // namespace zora

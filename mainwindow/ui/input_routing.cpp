// Keys of every window of the program, seen by the main window before their
// target: the panes' shortcuts, Tab between list and preview, the viewers' keys,
// the compose windows' clicks and keys (editor_input.h).

#include "compose/ui/editor_input.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "platform/ui/url_text_view.h"
#include "store/ui/folder_tree_view.h"

#include <QKeyEvent>
#include <QListWidget>

namespace zora {

namespace {

// True for the control itself and for its descendants in the same window; a null control matches
// nothing. A dialog parented to the control does not count, because isAncestorOf stops at window
// borders.
bool Inside(const QWidget* target, const QWidget* control) {
    return control != nullptr && (target == control || control->isAncestorOf(target));
}

bool IsNavigationKey(int key) {
    return key == Qt::Key_End || key == Qt::Key_Home || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
}

} // namespace

// Editor input goes first because it takes more than keys; after it, anything but a key event
// aimed at a widget is passed over. True means a branch has used the event up, false leaves it to
// its target.
bool TForm1::DoMessage(QObject* target, QEvent* event) {
    if (RouteEditorInput(target, event)) return true;
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
    const auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    const Qt::KeyboardModifiers modifiers = keyEvent->modifiers();

    if (type == QEvent::KeyPress) {
        // With two stops, Tab and Backtab both mean "the other one". On any other widget the key
        // keeps its ordinary focus handling.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            if (Inside(widget, RichEdit1)) {
                ListView3->setFocus(Qt::TabFocusReason);
                return true;
            }
            if (Inside(widget, ListView3)) {
                RichEdit1->setFocus(Qt::TabFocusReason);
                return true;
            }
            return false;
        }
        // The text view counts with its children, the other panes only when they are the target
        // themselves, so keys typed into a child such as an in-place editor are left alone.
        const bool pane = Inside(widget, RichEdit1) || widget == ListView3 || widget == TreeView1 ||
                          widget == ListView1 || widget == ListBox1;
        if (!pane) return false;
        // Chords come before the pane's own keys and ignore auto-repeat, so holding Ctrl+R starts
        // one reply.
        if (!keyEvent->isAutoRepeat() && HandleMainChord(key, modifiers)) return true;
        if (Inside(widget, RichEdit1)) return RichEdit1KeyDown(key, modifiers, keyEvent->isAutoRepeat());
        return widget == ListView3 && ListView3KeyDown(key, modifiers, keyEvent->isAutoRepeat());
    }

    // A held key also sends repeated releases. Dropping them makes a held Space move by one mail
    // and keeps the navigation flags in place until the real release.
    if (keyEvent->isAutoRepeat()) return false;
    if (Inside(widget, RichEdit1)) {
        HandleMainShortcut(key, modifiers);
        return key == Qt::Key_Space;
    }
    if (key == Qt::Key_Space || key == Qt::Key_Escape) {
        // Slots may be null or hidden. The first visible viewer around the target takes the key,
        // and returning at once means that whatever close() does to ViewerWindows cannot disturb
        // the loop.
        for (std::size_t i = 0; i < ViewerWindows.size(); ++i) {
            TZViewer* viewer = ViewerWindows[i];
            if (viewer == nullptr || !viewer->isVisible() || !Inside(widget, viewer)) continue;
            if (key == Qt::Key_Escape) {
                viewer->close();
            } else {
                // Stored before the mail is changed, so that the viewer the key came from is the
                // active one by then.
                ActiveViewerIndex = static_cast<int>(i);
                if (modifiers & Qt::ControlModifier)
                    SelectPreviousMail(true);
                else
                    SelectNextMail(true);
            }
            return true;
        }
    }
    if (widget == ListView3) {
        ListView3KeyUp(key, modifiers);
    } else if (widget == TreeView1) {
        TreeView1KeyUp(key, modifiers);
    } else if (widget == ListView1 || widget == ListBox1) {
        HandleMainShortcut(key, modifiers);
    }
    return false;
}

// Delete in the text view acts on mails, not on text. A repeated Delete is still consumed, but
// deletes nothing further.
bool TForm1::RichEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeated) {
    if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
        RichEdit1->selectAll();
        return true;
    }
    if (key != Qt::Key_Delete) return false;
    if (!repeated) { // the selected mails of the list, as there
        if (modifiers & Qt::ShiftModifier)
            DeleteListedMails(true);
        else
            ToolButton5Click();
    }
    return true;
}

// The modifiers must be Ctrl alone: Ctrl+Shift+N is not taken. True stops DoMessage from offering
// the key to the pane handlers.
bool TForm1::HandleMainChord(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers != Qt::ControlModifier) return false;
    // Ctrl+E is the window's own shortcut.
    if (key == Qt::Key_N) {
        ToolButton2Click();
    } else if (key == Qt::Key_R) {
        ToolButton3Click();
    } else if (key == Qt::Key_F) {
        ToolButton4Click();
    } else {
        return false;
    }
    return true;
}

// Ctrl+Space goes back; Space with no modifier or with another one, such as Shift, goes forward.
void TForm1::HandleMainShortcut(int key, Qt::KeyboardModifiers modifiers) {
    if (key != Qt::Key_Space) return;
    if (modifiers == Qt::ControlModifier)
        SelectPreviousMail(false);
    else
        SelectNextMail(false);
}

bool TForm1::ListView3KeyDown(int key, Qt::KeyboardModifiers modifiers, bool repeated) {
    // selectItemAttached_ stays false while the key is held and the selection runs along.
    // ListView3KeyUp sets it again and then raises one selection change for the row reached.
    // Returning false lets the list do the moving itself.
    if (IsNavigationKey(key)) {
        selectItemAttached_ = false;
        navigationKeyDown_ = true;
        return false;
    }
    if (key == Qt::Key_A && modifiers == Qt::ControlModifier) {
        if (!repeated) {
            // The selection signals of selectAll arrive inside the call, so they find the flag
            // false.
            selectItemAttached_ = false;
            ListView3->selectAll();
            selectItemAttached_ = true;
        }
        return true;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
        if (!repeated) ListView3DblClick(); // opened on purpose, as by a double click
        return true;
    }
    if (key == Qt::Key_Delete) {
        if (repeated) return true; // a held key deletes once
        if (modifiers & Qt::ShiftModifier)
            DeleteListedMails(true);
        else
            ToolButton5Click();
        return true;
    }
    // Space acts on its release; the list's own press handling would first
    // change the selection it starts from.
    return key == Qt::Key_Space;
}

void TForm1::ListView3KeyUp(int key, Qt::KeyboardModifiers modifiers) {
    // The release of any key sets the flag again, and it must be set before the reselection below,
    // whose signals should find it true.
    selectItemAttached_ = true;
    // navigationKeyDown_ ties the release to a press seen by this list; a Home key pressed
    // elsewhere and released here reselects nothing.
    if (IsNavigationKey(key) && navigationKeyDown_) {
        navigationKeyDown_ = false;
        if (const long first = FirstSelectedRow(); first >= 0) {
            const QModelIndex row = MessageList->index(static_cast<int>(first), 0);
            auto* selection = ListView3->selectionModel();
            // Selecting a row that is already selected changes nothing and sends no signal, so the
            // row is first deselected.
            selection->select(row, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
            selection->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    HandleMainShortcut(key, modifiers);
}

} // namespace zora

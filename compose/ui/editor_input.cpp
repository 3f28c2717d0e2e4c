/*
 * Decides for one event at a time whether a compose window takes it. Anything but a mouse or key
 * press is let through first; a right click, Tab and a plain Enter are then matched against the
 * visible windows in EditorWindows. The Enter case sends a changed key event back through the
 * application, so this code can be entered again while it runs.
 */
#include "compose/ui/editor_input.h"

#include "compose/ui/compose_window.h"
#include "compose/ui/editor_browser.h"
#include "compose/ui/editor_surface.h"
#include "compose/ui/open_windows.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

namespace zora {

namespace {

// The first visible compose window whose surface holds the target.
TZEditor* EditorOfSurface(const QWidget* target) {
    for (const QPointer<TZEditor>& editor : EditorWindows) {
        if (editor.isNull() || !editor->isVisible()) continue;
        const QWidget* surface = editor->WebBrowser1;
        // The web engine receives input in a child widget of its view, so comparing with the view
        // alone would miss it.
        if (target == surface || surface->isAncestorOf(target)) return editor;
    }
    return nullptr;
}

bool IsPlainEnter(const QKeyEvent& key) {
    // Enter on the number pad carries KeypadModifier, which is masked out here; Shift+Enter keeps
    // a modifier and is not plain.
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool RouteEditorInput(QObject* target, QEvent* event) {
    // Only input events: others reach objects that are being built or torn down.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget == nullptr) return false;
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::RightButton) return false;
        TZEditor* editor = EditorOfSurface(widget);
        if (editor == nullptr) return false;
        editor->PopupMenu1->popup(mouse->globalPosition().toPoint());
        return true;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
        for (const QPointer<TZEditor>& editor : EditorWindows) {
            if (editor.isNull() || !editor->isVisible()) continue;
            // With Panel4 hidden the header ends at Edit4, otherwise at Edit3; Tab in any other
            // field keeps its usual effect.
            const QWidget* last =
                editor->Panel4->isHidden() ? static_cast<QWidget*>(editor->Edit4) : editor->Edit3;
            if (widget != last) continue;
            editor->SetWBFocus();
            return true;
        }
        return false;
    }
    if (!IsPlainEnter(*key)) return false;
    TZEditor* editor = EditorOfSurface(widget);
    if (editor == nullptr || editor->Morestylingoptionsentershiftenter1->isChecked()) return false;
    // The engine's own line break: a "<br>" at the caret, the caret on the
    // new line, in the order of the keys typed around it.
    QKeyEvent lineBreak(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ShiftModifier, key->text(),
                        key->isAutoRepeat(), static_cast<ushort>(key->count()));
    // The added Shift keeps this event from counting as a plain Enter, so passing through the hook
    // again does not start a loop.
    QCoreApplication::sendEvent(target, &lineBreak);
    return true;
}

} // namespace zora

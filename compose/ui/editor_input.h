#pragma once
// The keys and clicks of the compose windows that the program's input hook
// (the main window's) hands on: a right click in the editing surface shows
// the window's context menu; Tab from the last header field goes to the
// surface; Enter in the surface makes a line break ("<br>") unless "More
// styling options" is checked, when Enter starts a paragraph and Shift+Enter
// breaks the line. Main thread.

class QEvent;
class QObject;

namespace zora {

// True when the event was taken and must not reach its target.
bool RouteEditorInput(QObject* target, QEvent* event);

} // namespace zora

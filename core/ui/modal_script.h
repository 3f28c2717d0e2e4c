#pragma once
// Answers for the modal windows of a run without a person, read from a text
// file named by the environment variable ZORA_MODAL_SCRIPT. One answer a
// line, taken in order; empty lines and lines starting with "#" are skipped.
//
//   ok                    a message box
//   yes | no              a question
//   cancelbox             a question with Yes, No and Cancel, answered Cancel
//   file PATH | nofile    a file chooser
//   input TEXT            an input box, answered with TEXT (may be empty)
//   cancel                any dialog, cancelled
//   dialog A; B; ...      any dialog, driven by the actions A, B, ...
//   main A; B; ...        actions on the main window once it runs
//
// Actions name widgets by their object names:
//   click NAME            presses a button or triggers a menu action
//   text NAME VALUE       puts VALUE into a line edit
//   row NAME N            selects row N of a list (-1: none)
//   key Escape|Return     a key press on the focused widget
//   grab FILE             saves a picture of the window as PNG
//   wait MS               lets the windows work for MS milliseconds
//   waitfor FILE          lets the windows work until FILE exists (a minute at most)
//   accept | reject | close

#include "core/ui/answered_modal_windows.h"

#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace zora {

// The actions of one "dialog" or "main" line.
using WidgetActions = std::vector<std::string>;

struct ModalScript {
    std::unique_ptr<AnsweredModalWindows> windows;
    std::vector<WidgetActions> mainActions;
};

// Reads the script. Throws std::runtime_error naming the line that cannot be read.
ModalScript LoadModalScript(const std::string& path);

// Runs actions on a window and its children. Throws std::runtime_error for
// an action that names no such widget.
void RunWidgetActions(QWidget& window, const WidgetActions& actions);

} // namespace zora

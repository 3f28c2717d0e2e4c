#pragma once
// Which language entry goes to which control of which window: the data that
// applying a language walks. Windows and controls are named by their object
// names ("Form2", "TntCheckBox14"); an empty control names the window itself.

#include <span>
#include <vector>

namespace zora {

enum class TextTarget {
    Caption,  // the caption or text a control shows; a window's title
    Hint,     // the tool tip
    Text,     // the contents of an edit field
    Column,   // the caption of a list's column at a position
    ColumnId, // the caption of a list's column by its id, wherever the user moved it
};

enum class TextForm {
    Plain,
    Ansi,        // through the ANSI code page: what it lacks becomes "?"
    AppendColon, // the text followed by ":"
    DropLast,    // the text without its last character
};

constexpr int kNoEntry = -1; // an empty text

struct LanguageAssignment {
    int entry;
    const char* window; // empty in the viewer and compose tables: each such window
    const char* control;
    TextTarget target;
    int column; // for Column and ColumnId
    TextForm form;
};

// The fixed windows, in the order they are applied.
std::span<const LanguageAssignment> FormAssignments();
// Each viewer window, each compose window, the password prompt.
std::span<const LanguageAssignment> ViewerAssignments();
std::span<const LanguageAssignment> EditorAssignments();
std::span<const LanguageAssignment> PasswordPromptAssignments();

enum class ItemsForm {
    ReplaceInPlace,    // the first items replaced, the selection kept
    Refill,            // emptied and refilled, nothing selected
    RefillSelectFirst, // emptied and refilled, the first item selected
    RefillKeepIndex,   // emptied and refilled, the index selected before selected again
};

struct ItemAssignment {
    const char* window;
    const char* control; // a radio group or a drop-down list
    ItemsForm form;
    std::vector<int> entries;
    int firstItem = 0; // ReplaceInPlace: the first item replaced
};

std::span<const ItemAssignment> ItemAssignments();

// The options tree: nine top nodes, each with its children, by entry.
struct OptionsTreeNode {
    int entry;
    std::vector<int> children;
};
std::span<const OptionsTreeNode> OptionsTreeShape();

} // namespace zora

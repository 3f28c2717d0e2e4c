#pragma once
// The editing surface of the compose window: its browser control switched to
// design mode, so the user edits the HTML document itself. Loading a page
// into it, reading the document back as HTML and as plain text, and running
// the editing commands.
//
// The page's own scripts never run (the browser control keeps them off);
// every call of this layer runs in an isolated script world of its own, and
// the surface loads nothing from the network. Waits for the engine are
// bounded: a page or an answer that does not come in time is an EditorError,
// never a hang. Main thread only.

#include "core/string_list.h"

#include <stdexcept>
#include <string>

#include <QStringList>
#include <QVariant>

class QWebEnginePage;

namespace zora {

class TZEditor;

// The surface could not do what was asked: no document, or the engine did
// not answer in time. The message says which.
class EditorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How long a read of the document waits for the engine's answer, and the
// plain-text reading for its page to load (10 s; tests make it shorter).
extern int EditorWaitMs;

// Loads the page into the editor's browser through a new temporary file
// "temp/ZEditorTemp<n>.html" of the profile. The page is written as UTF-8
// and its META declares "utf-8" (a page in another charset is converted
// first). Its pictures may come from the profile's "temp" folder and from
// `pictureFolders`. Design mode comes on when the page has loaded.
void AttachEditorEvents(TZEditor& editor, const std::string& html, const QStringList& pictureFolders = {});

// After every completed load: design mode on, Enter making paragraphs (the
// compose window decides whether a line break is made instead).
void EnableDesignMode(TZEditor& editor);

// The loaded, editable document; nullptr while none is loaded (commands on
// the document then do nothing).
QWebEnginePage* GetEditorDocument(TZEditor& editor);

// The document's source as the engine serialises it, UTF-8.
std::string SaveDocumentToStream(TZEditor& editor);

// The document's HTML for sending and saving: UTF-8, CR LF line ends, no
// byte-order mark, "utf-8" in its META. Throws EditorError.
std::string GetEditorHtml(TZEditor& editor);

// The document's text without markup, read from a page of its own
// ("temp/ZEditor<n>.html", line breaks after "<br>", "</p>" and "</div>"):
// UTF-8 with unicode, else ISO-8859-15 (characters it lacks become "?"; the
// sending path checks TextFitsLatin9 first and sends UTF-8 instead). Lines
// gets one entry a line. Throws EditorError.
void LoadEditorHtml(TZEditor& editor, StringList& lines, std::string& text, bool unicode);

// The document's META declares "utf-8" (the 4-second charset timer).
void SetDocumentCharsetUtf8(TZEditor& editor);

// The commands of the control by number: 11 cut, 12 copy, 13 paste, 15 undo,
// 16 redo (no result), 2233 the names of the block formats (a string list).
// Nothing happens without a document.
QVariant ExecOleCommand(TZEditor& editor, int commandId);

// An editing command on the selection (execCommand of the document).
void ExecEditorCommand(TZEditor& editor, const QString& command, const QString& value = {});

// The HTML fragment pasted over the selection, or at the document's start
// when nothing in it is selected.
void InsertHtmlAtSelection(TZEditor& editor, const QString& html);

// The body's background: a picture (a file URL) or, with none, a colour
// ("#RRGGBB"; an empty colour removes the one it has).
void SetBodyBackground(TZEditor& editor, const QString& pictureUrl, const QString& color);

} // namespace zora

/*
 * Drives the web page that a compose window edits. A page goes in as a temporary file;
 * EnableDesignMode then makes it editable and raises DocumentEditable, the flag through which
 * GetEditorDocument lets later calls reach the page. Commands are handed over without waiting for
 * an outcome, while reads go through Evaluate, which runs a local event loop until the answer or
 * the timeout arrives. That loop handles other events too, so the window may be destroyed during a
 * read and the pointers are checked again afterwards.
 */
#include "compose/ui/editor_surface.h"

#include "compose/editor_formats.h"
#include "compose/editor_html.h"
#include "compose/latin9_text.h"
#include "compose/ui/compose_window.h"
#include "compose/ui/editor_browser.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/temp_files.h"

#include <memory>

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

namespace zora {

int EditorWaitMs = 10000;

namespace {

// The script world of every call of this layer: apart from the page's own
// (whose scripts never run anyway), so a page cannot reach or replace what
// the calls use.
constexpr quint32 kEditorWorld = QWebEngineScript::ApplicationWorld;

// A text as a script literal.
QString JsString(const QString& text) {
    // A JSON document holds an array or an object, not a bare string, so the text is wrapped in an
    // array and the two brackets are cut off again: a"b becomes ["a\"b"] and then "a\"b", quotes
    // included.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString TempFolder() {
    return QString::fromStdString(UserFolder + "temp");
}

// Hands the script over and drops its result, so a script that fails goes unnoticed here.
void Run(QWebEnginePage& page, const QString& script) {
    page.runJavaScript(script, kEditorWorld, [](const QVariant&) {});
}

// The script's value, waited for at most EditorWaitMs while the
// windows go on working. The answer may come after the wait gave up; it then
// goes nowhere.
QVariant Evaluate(QWebEnginePage& page, const QString& script, const char* what) {
    struct Answer {
        bool done = false;
        QVariant value;
        QPointer<QEventLoop> loop;
    };
    // Shared with the callback, which may run after this function has returned or thrown; a local
    // variable would be gone by then.
    auto answer = std::make_shared<Answer>();
    QPointer<QWebEnginePage> alive(&page);
    QEventLoop loop;
    answer->loop = &loop;
    page.runJavaScript(script, kEditorWorld, [answer](const QVariant& value) {
        answer->done = true;
        answer->value = value;
        if (answer->loop) answer->loop->quit();
    });
    QTimer::singleShot(EditorWaitMs, &loop, &QEventLoop::quit);
    // An answer that is already there has called quit on a loop not yet running, which has no
    // effect; entering the loop now would wait for the full timeout.
    if (!answer->done) loop.exec();
    answer->loop = nullptr;
    // Tested before the missing answer, so that a window closed during the wait is reported as
    // closed and not as a timeout.
    if (alive.isNull()) throw EditorError(std::string("The compose window closed while ") + what);
    if (!answer->done)
        throw EditorError(std::string("The editor did not answer within ") + std::to_string(EditorWaitMs) +
                          " ms while " + what);
    return answer->value;
}

// For calls that cannot go on without a document: turns the null of GetEditorDocument into an
// EditorError. The text in what completes the message after "while".
QWebEnginePage& RequireDocument(TZEditor& editor, const char* what) {
    QWebEnginePage* page = GetEditorDocument(editor);
    if (page == nullptr)
        throw EditorError(std::string("The compose window has no document yet while ") + what);
    return *page;
}

// The hidden page the plain text is read from, shown the file and loaded,
// waited for at most EditorWaitMs.
MailBrowser& LoadTextPage(TZEditor& editor, const QString& file) {
    // Made at the first reading and kept for the next ones; as a child of the editor it is
    // destroyed with it.
    if (editor.TextBrowser == nullptr) {
        editor.TextBrowser = new MailBrowser(&editor);
        editor.TextBrowser->hide();
        editor.TextBrowser->resize(800, 600);
    }
    QPointer<MailBrowser> browser(editor.TextBrowser);
    QEventLoop loop;
    bool loaded = false;
    bool ok = false;
    // Connected before ShowFile, so that a load finishing at once is not missed.
    const QMetaObject::Connection done =
        QObject::connect(browser, &MailBrowser::DocumentLoaded, &loop, [&](bool success) {
            loaded = true;
            ok = success;
            loop.quit();
        });
    browser->ShowFile(file, {TempFolder()}, false);
    QTimer::singleShot(EditorWaitMs, &loop, &QEventLoop::quit);
    if (!loaded) loop.exec();
    // The browser outlives this call, but the handler refers to local variables, so a late load
    // must not reach it.
    QObject::disconnect(done);
    if (browser.isNull()) throw EditorError("The compose window closed while its text was read");
    if (!loaded)
        throw EditorError("The text of the mail could not be read: its page did not load within " +
                          std::to_string(EditorWaitMs) + " ms");
    if (!ok) throw EditorError("The text of the mail could not be read: its page did not load");
    return *browser;
}

// outerHTML of the root element leaves out the doctype, so that is serialised separately and put
// in front, on a line of its own.
const QString kSerialiseDocument = QStringLiteral(
    "(function(){var d=document.doctype;"
    "return (d?new XMLSerializer().serializeToString(d)+'\\n':'')+document.documentElement.outerHTML;})()");

} // namespace

void AttachEditorEvents(TZEditor& editor, const std::string& html, const QStringList& pictureFolders) {
    // Lowered before the new page is requested, so commands and reads do not reach the old or
    // half-loaded page; EnableDesignMode raises it again.
    editor.DocumentEditable = false;
    const std::string name = GetUniqueHtmlFileName("temp/ZEditorTemp");
    WriteStringToFile(ConvertHtmlToUtf8(html, "utf-8"), UserFolder + name);
    editor.WebBrowser1->ShowFile(QString::fromStdString(UserFolder + name),
                                 QStringList{TempFolder()} + pictureFolders, false);
}

// The script goes down from a leading P or DIV through nested first elements such as FONT or B,
// and adds the line break to the innermost one only if it has neither text nor a picture nor a
// break: an empty FONT inside a P gets the break within the FONT.
void EnableDesignMode(TZEditor& editor) {
    // An empty first paragraph gets the engine's placeholder line break, so
    // that the caret starts in it, inside its font, and what is typed first
    // takes the compose font.
    Run(*editor.WebBrowser1->page(),
        QStringLiteral(
            "document.designMode='on';"
            "document.execCommand('defaultParagraphSeparator',false,'p');"
            "(function(){var b=document.body;if(!b)return;"
            "var e=b.firstElementChild;if(!e||!/^(P|DIV)$/.test(e.tagName))return;"
            "while(e.firstElementChild&&/^(FONT|SPAN|B|I|U|STRONG|EM)$/.test(e.firstElementChild.tagName))"
            "e=e.firstElementChild;"
            "if(!e.textContent.trim()&&!e.querySelector('br,img'))e.appendChild(document.createElement('br'))"
            ";"
            "})();"));
    // Raised once the script has been handed over, without waiting for it to run.
    editor.DocumentEditable = true;
}

QWebEnginePage* GetEditorDocument(TZEditor& editor) {
    return editor.DocumentEditable ? editor.WebBrowser1->page() : nullptr;
}

std::string SaveDocumentToStream(TZEditor& editor) {
    QWebEnginePage& page = RequireDocument(editor, "its document was read");
    return Evaluate(page, kSerialiseDocument, "its document was read").toString().toStdString();
}

std::string GetEditorHtml(TZEditor& editor) {
    return EditorHtmlFromDocument(SaveDocumentToStream(editor));
}

// Works in two rounds: the edited document is fetched and written to a file, then that file is
// loaded in the hidden TextBrowser and its innerText is read. The document being edited stays
// untouched. If either round throws, lines and text keep their former contents.
void LoadEditorHtml(TZEditor& editor, StringList& lines, std::string& text, bool unicode) {
    const std::string html = BreakHtmlLines(GetEditorHtml(editor));
    const std::string name = GetUniqueHtmlFileName("temp/ZEditor");
    WriteStringToFile(html, UserFolder + name);
    MailBrowser& page = LoadTextPage(editor, QString::fromStdString(UserFolder + name));
    const QString body = Evaluate(*page.page(), QStringLiteral("document.body?document.body.innerText:''"),
                                  "its text was read")
                             .toString();
    QString crlf = body;
    // Existing pairs are reduced first, so that they do not end up with two carriage returns:
    // "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    crlf.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    text = crlf.toStdString();
    lines.SetText(text);
    // Comes after SetText, so lines holds UTF-8 even when text is converted.
    if (!unicode) text = TextToLatin9(text);
}

// Tries three places in turn and stops at the first that applies: a charset attribute, a charset
// inside the content of an http-equiv META, and last a new META at the start of the head. In the
// second case "text/html; charset=iso-8859-1" becomes "text/html; charset=utf-8", the rest of the
// value kept.
void SetDocumentCharsetUtf8(TZEditor& editor) {
    QWebEnginePage* page = GetEditorDocument(editor);
    if (page == nullptr) return;
    // Touches the head only when it declares something else, so that an
    // edit's undo stays as it is.
    Run(*page,
        QStringLiteral(
            "(function(){var m=document.querySelector('meta[charset]');"
            "if(m){if(m.getAttribute('charset').toLowerCase()!='utf-8')m.setAttribute('charset','utf-8');"
            "return;}"
            "var ms=document.querySelectorAll('meta[http-equiv]');"
            "for(var i=0;i<ms.length;i++){var c=ms[i].getAttribute('content')||'';"
            "if(/charset\\s*=/i.test(c)){if(!/charset\\s*=\\s*utf-8/i.test(c))"
            "ms[i].setAttribute('content',c.replace(/charset\\s*=\\s*[^;\\s]*/i,'charset=utf-8'));return;}}"
            "var n=document.createElement('meta');n.setAttribute('charset','utf-8');"
            "if(document.head)document.head.insertBefore(n,document.head.firstChild);})()"));
}

QVariant ExecOleCommand(TZEditor& editor, int commandId) {
    // Answered before the document is looked up, so the format names are available while no page
    // is loaded.
    if (commandId == 2233) {
        QStringList names;
        for (const BlockFormat& format : BlockFormats())
            names << QString::fromUtf8(format.name.data(), static_cast<qsizetype>(format.name.size()));
        return names;
    }
    QWebEnginePage* page = GetEditorDocument(editor);
    if (page == nullptr) return {};
    switch (commandId) {
    case 11:
        page->triggerAction(QWebEnginePage::Cut);
        break;
    case 12:
        page->triggerAction(QWebEnginePage::Copy);
        break;
    case 13:
        page->triggerAction(QWebEnginePage::Paste);
        break;
    case 15:
        page->triggerAction(QWebEnginePage::Undo);
        break;
    case 16:
        page->triggerAction(QWebEnginePage::Redo);
        break;
    default:
        break;
    }
    return {};
}

// The two-argument form of arg fills both places in one pass, so a "%2" inside the command is not
// taken for a placeholder.
void ExecEditorCommand(TZEditor& editor, const QString& command, const QString& value) {
    if (QWebEnginePage* page = GetEditorDocument(editor))
        Run(*page,
            QStringLiteral("document.execCommand(%1,false,%2);").arg(JsString(command), JsString(value)));
}

// insertHTML works at the selection, so one is needed inside the body. If there is none, or it is
// anchored elsewhere, a collapsed range at the start of the body is selected first.
void InsertHtmlAtSelection(TZEditor& editor, const QString& html) {
    QWebEnginePage* page = GetEditorDocument(editor);
    if (page == nullptr) return;
    Run(*page, QStringLiteral("(function(h){var s=window.getSelection();"
                              "if(!s.rangeCount||!document.body.contains(s.anchorNode)){"
                              "var r=document.createRange();r.setStart(document.body,0);r.collapse(true);"
                              "s.removeAllRanges();s.addRange(r);}"
                              "document.execCommand('insertHTML',false,h);})(%1)")
                   .arg(JsString(html)));
}

// A picture takes precedence: the colour is then ignored and an existing bgcolor stays. Without a
// picture the background attribute is removed and bgcolor is set or, for an empty colour, removed,
// so two empty strings clear both.
void SetBodyBackground(TZEditor& editor, const QString& pictureUrl, const QString& color) {
    QWebEnginePage* page = GetEditorDocument(editor);
    if (page == nullptr) return;
    Run(*page, QStringLiteral("(function(p,c){var b=document.body;if(!b)return;"
                              "if(p){b.setAttribute('background',p);return;}"
                              "b.removeAttribute('background');if(c)b.setAttribute('bgcolor',c);else "
                              "b.removeAttribute('bgcolor');})(%1,%2)")
                   .arg(JsString(pictureUrl), JsString(color)));
}

} // namespace zora

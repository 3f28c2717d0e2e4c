/*
 * Puts the language texts into windows that exist, driven by tables that name a window, a control,
 * a property and an entry. ApplyAssignment handles single texts: FindAssignmentTarget finds the
 * control and checks it with Takes, AssignmentText makes the text, and a setter writes it.
 * ApplyItems handles the item lists of radio groups and combo boxes. ApplyLanguageToWindows runs
 * forms, viewers, editors and the password prompt in turn. A window that is not found is skipped,
 * so one created later needs its own call.
 */
#include "core/ui/language_apply.h"

#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/options_dialog.h"
#include "core/ui/radio_group.h"
#include "core/unicode.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace zora {

namespace {

QString Entry(int entry) {
    return entry == kNoEntry ? QString()
                             : QString::fromStdString(LanguageTexts[static_cast<std::size_t>(entry)]);
}

// The tab widget a page belongs to, or nullptr.
QTabWidget* TabsOf(QWidget* page) {
    // A page's direct parent is a stack inside the tab widget, so the search climbs. The nearest
    // tab widget decides: for a control deeper in a page indexOf gives -1, and the result is
    // nullptr.
    for (QObject* up = page->parent(); up != nullptr; up = up->parent())
        if (auto* tabs = qobject_cast<QTabWidget*>(up)) return tabs->indexOf(page) >= 0 ? tabs : nullptr;
    return nullptr;
}

// A widget wins over an action of the same name. findChild looks at descendants, so the window
// itself is not found by its own name.
QObject* FindControl(QWidget& window, const char* name) {
    const QString wanted = QString::fromLatin1(name);
    if (auto* widget = window.findChild<QWidget*>(wanted)) return widget;
    if (auto* action = window.findChild<QAction*>(wanted)) return action;
    return nullptr;
}

bool SetColumn(QObject* target, int column, const QString& text) {
    auto* view = qobject_cast<QAbstractItemView*>(target);
    if (view == nullptr || view->model() == nullptr || column >= view->model()->columnCount()) return false;
    if (auto* tree = qobject_cast<QTreeWidget*>(view)) {
        tree->headerItem()->setText(column, text);
        return true;
    }
    if (auto* table = qobject_cast<QTableWidget*>(view)) {
        // A table has no header item for a column until one is set. The table takes ownership of
        // the new one.
        if (table->horizontalHeaderItem(column) == nullptr)
            table->setHorizontalHeaderItem(column, new QTableWidgetItem);
        table->horizontalHeaderItem(column)->setText(text);
        return true;
    }
    // Other views depend on their model, which may refuse header texts; the result then is false.
    return view->model()->setHeaderData(column, Qt::Horizontal, text);
}

// The order of the tests matters: a group box or label that is itself a tab page gets its own text
// changed, and the tab is renamed just for pages that no earlier test matches. False means that
// the target has no caption.
bool SetCaption(QObject* target, QWidget& window, const QString& text) {
    if (target == &window) {
        window.setWindowTitle(text);
    } else if (auto* action = qobject_cast<QAction*>(target)) {
        action->setText(text);
    } else if (auto* menu = qobject_cast<QMenu*>(target)) {
        menu->setTitle(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(target)) {
        button->setText(text);
    } else if (auto* label = qobject_cast<QLabel*>(target)) {
        // Captions double an ampersand that is meant as text; a label without a buddy shows it as it is.
        label->setText(label->buddy() != nullptr
                           ? text
                           : QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")));
    } else if (auto* group = qobject_cast<QGroupBox*>(target)) {
        group->setTitle(text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(target)) {
        edit->setText(text);
    } else if (auto* page = qobject_cast<QWidget*>(target); page != nullptr && TabsOf(page) != nullptr) {
        QTabWidget* tabs = TabsOf(page);
        tabs->setTabText(tabs->indexOf(page), text);
    } else {
        return false;
    }
    return true;
}

bool SetHint(QObject* target, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(text);
        return true;
    }
    if (auto* widget = qobject_cast<QWidget*>(target)) {
        widget->setToolTip(text);
        return true;
    }
    return false;
}

// Tells beforehand whether a setter can handle the target. The caption list repeats the types of
// SetCaption and must be kept in step with it: a type added there but not here is turned away
// before SetCaption runs.
bool Takes(QObject* target, QWidget& window, const LanguageAssignment& a) {
    switch (a.target) {
    case TextTarget::Caption:
        return target == &window || qobject_cast<QAction*>(target) || qobject_cast<QMenu*>(target) ||
               qobject_cast<QAbstractButton*>(target) || qobject_cast<QLabel*>(target) ||
               qobject_cast<QGroupBox*>(target) || qobject_cast<QLineEdit*>(target) ||
               (qobject_cast<QWidget*>(target) && TabsOf(qobject_cast<QWidget*>(target)));
    case TextTarget::Hint:
        return qobject_cast<QAction*>(target) || qobject_cast<QWidget*>(target);
    case TextTarget::Text:
        return qobject_cast<QLineEdit*>(target) != nullptr;
    case TextTarget::Column:
    case TextTarget::ColumnId: {
        auto* view = qobject_cast<QAbstractItemView*>(target);
        return view != nullptr && view->model() != nullptr && a.column < view->model()->columnCount();
    }
    }
    return false;
}

std::vector<QWidget*> WindowsNamed(const char* name) {
    std::vector<QWidget*> windows;
    const QString wanted = QString::fromLatin1(name);
    // Hidden windows are included, so a form that is not on screen still gets its texts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == wanted) windows.push_back(w);
    return windows;
}

void ApplyItems(const ItemAssignment& items) {
    QWidget* window = FindWindow(items.window);
    if (window == nullptr) return;
    QObject* target = FindControl(*window, items.control);
    QStringList texts;
    for (int entry : items.entries)
        texts << Entry(entry);
    if (auto* group = qobject_cast<RadioGroup*>(target)) {
        // Signals are blocked until the function returns, so handlers do not take the new texts
        // for a choice by the user.
        const QSignalBlocker quiet(group);
        // Read before SetItems, as RefillKeepIndex needs the old choice after the list has been
        // replaced.
        const int before = group->ItemIndex();
        switch (items.form) {
        case ItemsForm::ReplaceInPlace:
            // With firstItem 2 and three entries, items 2, 3 and 4 are renamed; the others and the
            // selection are not touched here.
            for (int i = 0; i < texts.size(); ++i)
                group->SetItemText(items.firstItem + i, texts[i]);
            return;
        case ItemsForm::Refill:
            group->SetItems(texts);
            return;
        case ItemsForm::RefillSelectFirst:
            group->SetItems(texts);
            group->SetItemIndex(0);
            return;
        case ItemsForm::RefillKeepIndex:
            group->SetItems(texts);
            group->SetItemIndex(before);
            return;
        }
    }
    if (auto* box = qobject_cast<QComboBox*>(target)) {
        const QSignalBlocker quiet(box);
        // Must come before clear(), which resets the index to -1.
        const int before = box->currentIndex();
        if (items.form == ItemsForm::ReplaceInPlace) {
            for (int i = 0; i < texts.size(); ++i)
                box->setItemText(items.firstItem + i, texts[i]);
            return;
        }
        box->clear();
        box->addItems(texts);
        // Adding items to an empty combo box selects the first one, so the index is set in each
        // case: 0, the old index, or -1 for no selection after a plain Refill.
        box->setCurrentIndex(items.form == ItemsForm::RefillSelectFirst ? 0
                             : items.form == ItemsForm::RefillKeepIndex ? before
                                                                        : -1);
    }
}

void ApplyTable(QWidget& window, std::span<const LanguageAssignment> table) {
    for (const LanguageAssignment& a : table)
        ApplyAssignment(window, a);
}

} // namespace

// Fetches the entry and shapes it by the assignment's form: "Name" becomes "Name:" with
// AppendColon, and "Name:" becomes "Name" with DropLast. An entry of kNoEntry starts as an empty
// text, which DropLast leaves empty.
QString AssignmentText(const LanguageAssignment& a) {
    QString text = Entry(a.entry);
    switch (a.form) {
    case TextForm::Plain:
        break;
    case TextForm::Ansi:
        text = QString::fromStdString(AnsiToUtf8(Utf8ToAnsi(text.toStdString())));
        break;
    case TextForm::AppendColon:
        text += QLatin1Char(':');
        break;
    case TextForm::DropLast:
        text.chop(1);
        break;
    }
    return text;
}

// Gives the first match; where several windows share a name, the callers go through WindowsNamed
// instead.
QWidget* FindWindow(const char* name) {
    const std::vector<QWidget*> windows = WindowsNamed(name);
    return windows.empty() ? nullptr : windows.front();
}

QObject* FindAssignmentTarget(QWidget& window, const LanguageAssignment& a) {
    // An empty control name means the window itself.
    QObject* target = a.control[0] == '\0' ? &window : FindControl(window, a.control);
    return target != nullptr && Takes(target, window, a) ? target : nullptr;
}

// True when the text was set. False covers a missing control, one that cannot take this kind of
// text, and a model that refuses a header.
bool ApplyAssignment(QWidget& window, const LanguageAssignment& a) {
    QObject* target = FindAssignmentTarget(window, a);
    if (target == nullptr) return false;
    const QString text = AssignmentText(a);
    switch (a.target) {
    case TextTarget::Caption:
        return SetCaption(target, window, text);
    case TextTarget::Hint:
        return SetHint(target, text);
    case TextTarget::Text:
        // Takes has already made sure that this is a line edit, so the cast cannot give null.
        qobject_cast<QLineEdit*>(target)->setText(text);
        return true;
    case TextTarget::Column:
    case TextTarget::ColumnId:
        return SetColumn(target, a.column, text);
    }
    return false;
}

void ApplyLanguageToForms() {
    // The window is looked up for each row, so rows of different windows may stand in any order.
    for (const LanguageAssignment& a : FormAssignments())
        if (QWidget* window = FindWindow(a.window)) ApplyAssignment(*window, a);
    for (const ItemAssignment& items : ItemAssignments())
        ApplyItems(items);
    // Runs after both tables, when the forms carry their new texts.
    if (Form2 != nullptr) Form2->RebuildPageTree();
    QuestionCaption = LanguageTexts[kQuestionCaptionEntry];
}

void ApplyLanguageToViewers() {
    // One snapshot of the settings serves the whole loop, so all viewers get the same wrapping and
    // font.
    const std::shared_ptr<const Settings> s = CurrentSettings();
    for (QWidget* viewer : WindowsNamed("ZViewer")) {
        ApplyTable(*viewer, ViewerAssignments());
        if (auto* text = viewer->findChild<QTextEdit*>(QStringLiteral("RichEdit1")))
            text->setLineWrapMode(s->ViewerWordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        if (!s->UiFontName.empty()) {
            QFont font = viewer->font();
            // Changes the family on a copy of the current font, which keeps its size and style. An
            // empty name leaves the font alone.
            font.setFamily(QString::fromStdString(s->UiFontName));
            viewer->setFont(font);
        }
    }
}

void ApplyLanguageToEditor(QWidget& editor) {
    ApplyTable(editor, EditorAssignments());
    const std::string& fontName = CurrentSettings()->UiFontName;
    if (!fontName.empty()) {
        QFont font = editor.font();
        font.setFamily(QString::fromStdString(fontName));
        editor.setFont(font);
    }
}

void ApplyLanguageToEditors() {
    for (QWidget* editor : WindowsNamed("ZEditor"))
        ApplyLanguageToEditor(*editor);
}

void ApplyLanguageToPasswordPrompt() {
    // Goes to the first prompt found; without one there is nothing to do.
    if (QWidget* prompt = FindWindow("Form6")) ApplyTable(*prompt, PasswordPromptAssignments());
}

void ApplyLanguageToWindows() {
    ApplyLanguageToForms();
    ApplyLanguageToViewers();
    ApplyLanguageToEditors();
    ApplyLanguageToPasswordPrompt();
}

} // namespace zora

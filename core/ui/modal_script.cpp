/*
 * Turns a text script into prepared answers for modal windows and into action lists for the main
 * window. LoadModalScript reads line by line and hands each answer to the AnsweredModalWindows
 * object in file order, while "main" lines are only collected for the caller. A "dialog" line
 * becomes a function that runs RunWidgetActions on the dialog it is given. An unknown line word
 * therefore fails while loading, but a wrong action or widget name shows up only when the action
 * runs.
 */
#include "core/ui/modal_script.h"

#include "core/file_helpers.h"
#include "core/string_list.h"
#include "core/ui/delay_with_messages.h"

#include <stdexcept>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>

namespace zora {

namespace {

constexpr int kWaitForFileMs = 60000;

// Strips blanks and tabs only, and gives an empty string when nothing else is there. For "  ok"
// first is 2 and the last position is 3, so 3 - 2 + 1 = 2 characters are kept.
std::string Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return std::string(s.substr(first, s.find_last_not_of(" \t") - first + 1));
}

// The first word and the rest after one blank.
std::pair<std::string, std::string> SplitWord(const std::string& s) {
    // Only the first blank splits, so the rest may hold blanks of its own: "text Edit1 my name"
    // gives "text" and "Edit1 my name", and a second split gives "Edit1" and "my name".
    const auto blank = s.find(' ');
    if (blank == std::string::npos) return {s, {}};
    return {s.substr(0, blank), s.substr(blank + 1)};
}

// Empty pieces are dropped, so "click A; ; close" gives two actions. A semicolon always separates,
// which means a value cannot contain one.
WidgetActions SplitActions(const std::string& text) {
    WidgetActions actions;
    std::size_t start = 0;
    for (;;) {
        const auto semicolon = text.find(';', start);
        // For the last piece semicolon is npos, and the huge count is cut by substr to the end of
        // the text.
        const std::string action = Trim(std::string_view(text).substr(start, semicolon - start));
        if (!action.empty()) actions.push_back(action);
        if (semicolon == std::string::npos) return actions;
        start = semicolon + 1;
    }
}

// Looks at the window itself first, because findChild searches only below it. Gives nullptr when
// no object has both the name and the type T.
template <typename T>
T* Named(QWidget& window, const std::string& name) {
    const QString objectName = QString::fromStdString(name);
    if (window.objectName() == objectName) {
        if (auto* self = qobject_cast<T*>(&window)) return self;
    }
    return window.findChild<T*>(objectName);
}

void SendKey(QWidget& window, const std::string& name) {
    const int key = name == "Escape" ? Qt::Key_Escape : name == "Return" ? Qt::Key_Return : 0;
    if (key == 0) throw std::runtime_error("Unknown key '" + name + "'");
    // Without a focused child the window itself gets the key.
    QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    // The press may have closed the window, and a hidden target gets no release.
    if (target->isVisible()) QCoreApplication::sendEvent(target, &release);
}

void RunAction(QWidget& window, const std::string& action) {
    const auto [verb, rest] = SplitWord(action);
    // Only builds the exception; each branch throws it, so the message names both the widget and
    // the whole action.
    const auto missing = [&](const std::string& name) {
        return std::runtime_error("No widget '" + name + "' for the action '" + action + "'");
    };
    if (verb == "click") {
        if (auto* button = Named<QAbstractButton>(window, rest)) {
            button->click();
        } else if (auto* menuAction = window.findChild<QAction*>(QString::fromStdString(rest))) {
            menuAction->trigger();
        } else {
            throw missing(rest);
        }
    } else if (verb == "text") {
        const auto [name, value] = SplitWord(rest);
        auto* edit = Named<QLineEdit>(window, name);
        if (edit == nullptr) throw missing(name);
        // setText emits textChanged but not textEdited, so handlers that listen for typing alone
        // do not run.
        edit->setText(QString::fromStdString(value));
    } else if (verb == "row") {
        const auto [name, row] = SplitWord(rest);
        auto* list = Named<QListWidget>(window, name);
        if (list == nullptr) throw missing(name);
        // std::stoi throws its own exception types when the text is no number or too large.
        list->setCurrentRow(std::stoi(row));
    } else if (verb == "key") {
        SendKey(window, rest);
    } else if (verb == "grab") {
        window.grab().save(QString::fromStdString(rest), "PNG");
    } else if (verb == "wait") {
        DelayWithMessages(std::stoi(rest));
    } else if (verb == "waitfor") {
        const QString file = QString::fromStdString(rest);
        // Checks every 50 ms, at most 60000 / 50 = 1200 times, with no delay if the file is
        // already there. Running out of time is no error: the next action follows.
        for (int waited = 0; !QFile::exists(file) && waited < kWaitForFileMs; waited += 50)
            DelayWithMessages(50);
    } else if (verb == "accept" || verb == "reject") {
        auto* dialog = qobject_cast<QDialog*>(&window);
        if (dialog == nullptr) throw std::runtime_error("'" + action + "' needs a dialog");
        verb == "accept" ? dialog->accept() : dialog->reject();
    } else if (verb == "close") {
        window.close();
    } else {
        throw std::runtime_error("Unknown action '" + action + "'");
    }
}

} // namespace

// Runs the actions in order; the first one that throws ends the run and the rest are skipped.
void RunWidgetActions(QWidget& window, const WidgetActions& actions) {
    for (const std::string& action : actions)
        RunAction(window, action);
}

ModalScript LoadModalScript(const std::string& path) {
    ModalScript script{std::make_unique<AnsweredModalWindows>(), {}};
    const std::vector<std::string> lines = SplitLines(ReadFileToString(path));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Trim(lines[i]);
        // The line is already trimmed, so an indented "#" is a comment too. The test for empty
        // must come first, as front() needs a character.
        if (line.empty() || line.front() == '#') continue;
        const auto [word, rest] = SplitWord(line);
        AnsweredModalWindows& w = *script.windows;
        if (word == "ok") {
            w.AnswerMessage();
        } else if (word == "yes" || word == "no") {
            w.AnswerQuestion(word == "yes");
        } else if (word == "cancelbox") {
            w.AnswerQuestion(QuestionChoice::Cancel);
        } else if (word == "file") {
            w.AnswerFile(QString::fromStdString(rest));
        } else if (word == "nofile") {
            w.AnswerFile(std::nullopt);
        } else if (word == "input") {
            w.AnswerDialog(AcceptWithText(QString::fromStdString(rest)));
        } else if (word == "cancel") {
            w.AnswerDialog(Cancel());
        } else if (word == "dialog") {
            // The actions are captured by value because the function outlives this loop and its
            // line.
            w.AnswerDialog([actions = SplitActions(rest)](QDialog& dialog) {
                // An action that cannot run must not unwind through the window code.
                try {
                    RunWidgetActions(dialog, actions);
                } catch (const std::exception& e) {
                    qWarning("Modal script: %s", e.what());
                    // Closes the dialog, so that its modal loop ends instead of waiting for input.
                    dialog.reject();
                }
            });
        } else if (word == "main") {
            script.mainActions.push_back(SplitActions(rest));
        } else {
            throw std::runtime_error(path + " line " + std::to_string(i + 1) + ": cannot read '" + line +
                                     "'");
        }
    }
    return script;
}

} // namespace zora

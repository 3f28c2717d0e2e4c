/*
 * Keeps the single ModalWindows object through which boxes, choosers and dialogs are opened. Door
 * holds it, Modal hands out a reference, and SetModalWindows exchanges it, so code that calls
 * Modal() anew each time follows the exchange. Until something else is put in, PersonModalWindows
 * passes the calls to Qt's own dialogs and turns their results into the interface's types.
 */
#include "core/ui/modal_windows.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace zora {

namespace {

// The windows for a person.
class PersonModalWindows : public ModalWindows {
public:
    void Message(QWidget* owner, const QString& caption, const QString& text, MessageKind kind) override {
        if (kind == MessageKind::Error)
            QMessageBox::critical(owner, caption, text);
        else
            QMessageBox::information(owner, caption, text);
    }
    bool Question(QWidget* owner, const QString& caption, const QString& text) override {
        // Only Yes counts as agreement; closing the box gives No.
        return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    QuestionChoice QuestionWithCancel(QWidget* owner, const QString& caption, const QString& text) override {
        switch (QMessageBox::question(owner, caption, text,
                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
        case QMessageBox::Yes:
            return QuestionChoice::Yes;
        case QMessageBox::No:
            return QuestionChoice::No;
        // Closing the box with Escape also arrives here, so whatever is neither Yes nor No leaves
        // things as they are.
        default:
            return QuestionChoice::Cancel;
        }
    }
    int Exec(QDialog& dialog) override { return dialog.exec(); }
    std::optional<QString> ChooseOpenFile(QWidget* owner, const QString& caption,
                                          const QString& filter) override {
        const QString file = QFileDialog::getOpenFileName(owner, caption, QString(), filter);
        // Qt reports a cancelled chooser as an empty name, which becomes nullopt here so that
        // callers need no test for empty text.
        if (file.isEmpty()) return std::nullopt;
        return file;
    }
    QStringList ChooseOpenFiles(QWidget* owner, const QString& caption, const QString& filter) override {
        return QFileDialog::getOpenFileNames(owner, caption, QString(), filter);
    }
    std::optional<QString> ChooseSaveFile(QWidget* owner, const QString& caption,
                                          const QString& filter) override {
        const QString file = QFileDialog::getSaveFileName(owner, caption, QString(), filter);
        if (file.isEmpty()) return std::nullopt;
        return file;
    }
    std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override {
        const QColor color = QColorDialog::getColor(initial, owner);
        // A cancelled colour dialog returns an invalid colour.
        if (!color.isValid()) return std::nullopt;
        return color;
    }
};

// Created on first use, so it is ready whenever the first window is opened. It returns the pointer
// by reference because SetModalWindows swaps its content.
std::unique_ptr<ModalWindows>& Door() {
    static std::unique_ptr<ModalWindows> door = std::make_unique<PersonModalWindows>();
    return door;
}

} // namespace

// The reference holds only as long as this object does: after SetModalWindows it dies with the
// pointer returned there, so it should not be stored.
ModalWindows& Modal() {
    return *Door();
}

std::unique_ptr<ModalWindows> SetModalWindows(std::unique_ptr<ModalWindows> windows) {
    // Replacing null keeps Door filled, which Modal relies on when it dereferences it.
    if (!windows) windows = std::make_unique<PersonModalWindows>();
    // After the swap the parameter holds the previous object, and its ownership passes to the
    // caller. Dropping the result destroys that object; keeping it allows it to be put back later.
    Door().swap(windows);
    return windows;
}

void ShowMessage(const QString& text) {
    Modal().Message(nullptr, QApplication::applicationName(), text, MessageKind::Information);
}

void ShowErrorMessage(const QString& text) {
    Modal().Message(nullptr, QApplication::applicationName(), text, MessageKind::Error);
}

} // namespace zora

/*
 * Shows collected log lines in a read-only text box: the shared session log is taken over in one
 * locked swap, and the lines are appended afterwards, outside the lock.
 */
#include "mainwindow/ui/log_window.h"

#include "core/locks.h"
#include "mainwindow/session_log.h"

#include <vector>

#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace zora {

TForm26* Form26 = nullptr;

TForm26::TForm26(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form26"));
    setWindowTitle(QStringLiteral("Log"));
    resize(464, 280);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

void TForm26::TakeSessionLog() {
    std::vector<std::string> lines;
    {
        LockGuard guard(SessionLogLock);
        // The swap leaves the shared log empty at once, so writers wait only briefly and no line
        // is taken twice.
        lines.swap(SessionLog.Lines());
    }
    for (const std::string& line : lines)
        Memo1->appendPlainText(QString::fromStdString(line));
}

} // namespace zora

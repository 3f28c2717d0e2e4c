/*
 * Builds the window of announced reminders; lines are appended by AddReminderLine and stay through
 * closing and reopening until Button1Click empties the list.
 */
#include "calendar/ui/due_reminders.h"

#include "calendar/ui/language.h"
#include "core/ui/named_widgets.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

TForm27* Form27 = nullptr;

TForm27::TForm27(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form27"));
    setWindowTitle(Lang(774, "Calendar"));
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    Panel1 = Pane("Panel1", this);
    Button1 = Named(new QPushButton(Lang(771, "Clear"), Panel1), "Button1");
    // Keeps Enter from pressing Clear, which a dialog's push buttons otherwise allow.
    Button1->setAutoDefault(false);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->addStretch();
    bottom->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListBox1, 1);
    layout->addWidget(Panel1);
    resize(360, 200);
    move(8, 20);
    connect(Button1, &QPushButton::clicked, this, &TForm27::Button1Click);
}

void TForm27::AddReminderLine(const QString& line) {
    ListBox1->addItem(line);
}

// HideCalendarWindows calls this directly as well, to empty the list without a click.
void TForm27::Button1Click() {
    ListBox1->clear();
}

} // namespace zora

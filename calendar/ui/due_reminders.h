#pragma once
// TForm27, the due reminders: the lines the calendar window's timer
// announces ("time - title"), kept until Clear. Opens at the top left of
// the screen; Esc closes it.

#include <QDialog>

class QListWidget;
class QPushButton;

namespace zora {

class TForm27 : public QDialog {
public:
    explicit TForm27(QWidget* parent = nullptr);

    QListWidget* ListBox1;
    QWidget* Panel1;
    QPushButton* Button1; // "Clear"

    void AddReminderLine(const QString& line);
    void Button1Click();
};

extern TForm27* Form27;

} // namespace zora

#pragma once
// TForm19, the calendar entry editor: one entry typed or changed and saved
// through AddCalendarEntry, which replaces the entry with the same start and
// title, so a changed title or start adds a new entry beside the old one.
// Opens centred on the main window; Esc closes it.

#include <optional>
#include <string>
#include <string_view>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zora {

class TForm19 : public QDialog {
public:
    explicit TForm19(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Edit1;        // title
    QCheckBox* TntCheckBox1; // whole day
    QLabel* Label2;
    QLineEdit* Edit3; // start time
    QDateEdit* DateTimePicker1;
    QLabel* Label3;
    QLineEdit* Edit4; // end time
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1; // recurrence; the index is the code
    QLabel* Label4;
    QLineEdit* Edit2;     // note
    QCheckBox* CheckBox1; // remind
    QPushButton* BitBtn1; // save

    // A new entry from `start` to `end`: title and note empty; the whole-day
    // box set as given, or kept; recurrence and remind kept.
    void ShowNewEntry(double start, double end, std::optional<bool> wholeDay);
    // The entry of CalendarEntries starting at line `first`, with its own start.
    void ShowEntry(std::size_t first);
    void BitBtn1Click();

private:
    void PlaceNearMainWindow();
};

extern TForm19* Form19;

// Opens the first entry with the title (UTF-8) that occurs at the moment;
// false, and nothing opens, when none does.
bool OpenEntryInEditor(std::string_view title, double dateTime);

} // namespace zora

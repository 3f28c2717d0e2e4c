/*
 * Edits one calendar entry and saves it. ShowNewEntry or ShowEntry loads the controls and opens
 * the window, and BitBtn1Click reads them back into a NewCalendarEntry for AddCalendarEntry. The
 * controls are the only state: no index of the opened entry is kept, so the saved start and title
 * alone decide what is replaced. OpenEntryInEditor leads here from a title and a moment by finding
 * the entry's first line in CalendarEntries.
 */
#include "calendar/ui/entry_editor.h"

#include "calendar/calendar_entries.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/language.h"
#include "calendar/ui/time_texts.h"
#include "core/core_globals.h"
#include "core/number_text.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zora {

TForm19* Form19 = nullptr;

TForm19::TForm19(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form19"));
    setWindowTitle(Lang(773, "New entry"));
    Label1 = Named(new QLabel(Lang(762, "Title:"), this), "Label1");
    Edit1 = Named(new QLineEdit(this), "Edit1");
    TntCheckBox1 = Named(new QCheckBox(Lang(426, "Whole day"), this), "TntCheckBox1");
    Label2 = Named(new QLabel(Lang(763, "From"), this), "Label2");
    Edit3 = Named(new QLineEdit(QStringLiteral("15:25:00"), this), "Edit3");
    DateTimePicker1 = Named(new QDateEdit(this), "DateTimePicker1");
    Label3 = Named(new QLabel(Lang(764, "To:"), this), "Label3");
    Edit4 = Named(new QLineEdit(QStringLiteral("15:25:00"), this), "Edit4");
    DateTimePicker2 = Named(new QDateEdit(this), "DateTimePicker2");
    for (QDateEdit* picker : {DateTimePicker1, DateTimePicker2}) {
        picker->setCalendarPopup(true);
        picker->setDate(QDate::currentDate());
    }
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    // The position is saved as the recurrence code and read back by ShowEntry, so the order is
    // part of the stored data: 0 once, 1 weekly, 2 monthly, 3 yearly.
    ComboBox1->addItems(
        {Lang(766, "Once"), Lang(768, "Once a week"), Lang(769, "Once a month"), Lang(789, "Once a year")});
    ComboBox1->setCurrentIndex(0);
    Label4 = Named(new QLabel(Lang(765, "Note"), this), "Label4");
    Edit2 = Named(new QLineEdit(this), "Edit2");
    CheckBox1 = Named(new QCheckBox(Lang(794, "Remind"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    BitBtn1 = Named(new QPushButton(Lang(767, "Save"), this), "BitBtn1");
    // Enter in a field would otherwise press Save.
    BitBtn1->setAutoDefault(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0, 1, 2);
    grid->addWidget(Edit1, 1, 0, 1, 2);
    grid->addWidget(TntCheckBox1, 2, 0, 1, 2);
    grid->addWidget(Label2, 3, 0, 1, 2);
    grid->addWidget(Edit3, 4, 0);
    grid->addWidget(DateTimePicker1, 4, 1);
    grid->addWidget(Label3, 5, 0, 1, 2);
    grid->addWidget(Edit4, 6, 0);
    grid->addWidget(DateTimePicker2, 6, 1);
    grid->addWidget(ComboBox1, 7, 0, 1, 2);
    grid->addWidget(Label4, 8, 0, 1, 2);
    grid->addWidget(Edit2, 9, 0, 1, 2);
    grid->addWidget(CheckBox1, 10, 0, 1, 2);
    grid->addWidget(BitBtn1, 11, 0, 1, 2);
    setMinimumWidth(300);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm19::BitBtn1Click);
}

void TForm19::PlaceNearMainWindow() {
    // CentreOnMainWindow works from the current size, so the size is settled first.
    adjustSize();
    CentreOnMainWindow(*this);
}

void TForm19::ShowNewEntry(double start, double end, std::optional<bool> wholeDay) {
    DateTimePicker1->setDate(DateOf(start));
    DateTimePicker2->setDate(DateOf(end));
    Edit3->setText(TimeText(start));
    Edit4->setText(TimeText(end));
    Edit1->clear();
    Edit2->clear();
    if (wholeDay) TntCheckBox1->setChecked(*wholeDay);
    PlaceNearMainWindow();
    show();
    raise();
}

// `first` has to be the start of a complete entry, since its other lines are read at fixed offsets
// from there.
void TForm19::ShowEntry(std::size_t first) {
    const StringList& e = CalendarEntries;
    const double start = EntryStart(e, first).value_or(0);
    DateTimePicker1->setDate(DateOf(start));
    Edit3->setText(TimeText(start));
    const std::optional<double> end = ParseDateTimeNumber(e[first + entry_line::End]);
    // An entry whose end cannot be read is treated as whole-day. That also guards the two uses of
    // *end below, which are evaluated only when an end exists.
    const bool wholeDay = IsWholeDayEntry(e, first) || !end;
    DateTimePicker2->setDate(DateOf(wholeDay ? start : *end));
    Edit4->setText(TimeText(wholeDay ? start : *end));
    TntCheckBox1->setChecked(wholeDay);
    Edit1->setText(QString::fromUtf8(e[first + entry_line::Title]));
    Edit2->setText(QString::fromUtf8(e[first + entry_line::Note]));
    const int recurrence = ParseInt(e[first + entry_line::Recurrence]).value_or(0);
    // The box has 4 choices, so a stored 3 selects the last, while 4, -1 or unreadable text falls
    // back to 0.
    ComboBox1->setCurrentIndex(recurrence >= 0 && recurrence < ComboBox1->count() ? recurrence : 0);
    CheckBox1->setChecked(e[first + entry_line::Remind] == "True");
    PlaceNearMainWindow();
    show();
    raise();
}

void TForm19::BitBtn1Click() {
    const bool wholeDay = TntCheckBox1->isChecked();
    // Midnight stays in place for a whole-day entry, whose time fields are not looked at, even if
    // they hold invalid text.
    QTime from(0, 0), to(0, 0);
    if (!wholeDay) {
        // Both times are parsed before the entry is built, so one bad field stops the save and
        // gets the focus.
        for (auto [edit, time] : {std::pair{Edit3, &from}, std::pair{Edit4, &to}}) {
            const std::optional<QTime> typed = ParseTimeText(edit->text());
            if (!typed) {
                ShowErrorMessage(QStringLiteral("'%1' is not a valid time").arg(edit->text()));
                edit->setFocus();
                return; // nothing saved, the editor stays open
            }
            *time = *typed;
        }
    }
    NewCalendarEntry entry;
    entry.Title = Edit1->text().toStdString();
    entry.Recurrence = ComboBox1->currentIndex();
    entry.Note = Edit2->text().toStdString();
    entry.Start = AtTime(DayOf(DateTimePicker1->date()), from);
    entry.End = AtTime(DayOf(DateTimePicker2->date()), to);
    entry.Remind = CheckBox1->isChecked();
    entry.WholeDay = wholeDay;
    // All values have been read by now. Closing first means that an error message appears after
    // the editor has gone.
    close();
    try {
        AddCalendarEntry(entry);
    } catch (const std::exception& e) {
        // The entry is in the calendar; only the file could not be written.
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

bool OpenEntryInEditor(std::string_view title, double dateTime) {
    // Walks from entry to entry in steps of kEntryLines and stops at the first match. The result
    // says whether an entry was found, even while Form19 is null.
    for (std::size_t i = 0; i < CompleteEntryLines(CalendarEntries); i += kEntryLines)
        if (CalendarEntries[i + entry_line::Title] == title && OccursAt(CalendarEntries, i, dateTime)) {
            if (Form19 != nullptr) Form19->ShowEntry(i);
            return true;
        }
    return false;
}

} // namespace zora

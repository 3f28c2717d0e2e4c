/*
 * Prepares the global state that the calendar windows work on, and puts it back or clears it
 * afterwards. SetUp opens no window, so a test can fill CalendarEntries and host_.mails first and
 * then call OpenWindows. Time moves only when the test changes now_, which the installed clock
 * reads at each call.
 */
#pragma once
// The calendar's windows over a profile folder of their own, on a clock
// the test sets (Tuesday 29 December 2026, 09:00) and a German locale
// unless a test chooses another; message boxes are answered by the test.

#include "calendar/calendar_globals.h"
#include "calendar/reminders.h"
#include "calendar/ui/calendar_window.h"
#include "calendar/ui/due_reminders.h"
#include "calendar/ui/entry_editor.h"
#include "calendar/ui/entry_list.h"
#include "core/core_globals.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "tests/calendar/calendar_fixture.h"
#include "tests/support/temp_dir.h"

#include <memory>

#include <QLocale>

#include <gtest/gtest.h>

namespace zora::test {

// Stands in for the program around the calendar: it hands out the mails a test put in and counts
// the sounds and repaints asked for.
class FakeCalendarHost : public CalendarHost {
public:
    std::vector<DroppedMail> mails;
    int sounds = 0;
    int repaints = 0;
    std::vector<DroppedMail> SelectedMails() override { return mails; }
    void PlayNotificationSound() override { ++sounds; }
    void RepaintMainWindow() override { ++repaints; }
    QWidget* MainWindow() override { return nullptr; }
};

class CalendarWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousModal_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        UserFolder = dir_.path() + "/";
        CalendarEntries.Clear();
        now_ = At(2026, 12, 29, 9, 0);
        SetCalendarClock([this] { return now_; });
        // ReminderDate is global and would carry over from the test before, so it is cleared
        // before the watch starts.
        ReminderDate = 0;
        StartReminderWatch(now_);
        PublishSettings(Settings{});
        SetCalendarHost(&host_);
    }
    void TearDown() override {
        // The windows go first, while the host and clock they use are still installed. Both of
        // those refer to members of this fixture and must be withdrawn before it is destroyed.
        CloseWindows();
        SetCalendarHost(nullptr);
        SetCalendarClock({});
        CalendarEntries.Clear();
        PendingReminders.clear();
        QLocale::setDefault(QLocale::system());
        PublishSettings(Settings{});
        SetModalWindows(std::move(previousModal_));
    }
    // The windows, created as the program creates them: the calendar window last.
    void OpenWindows() {
        Form19 = new TForm19;
        Form20 = new TForm20;
        Form27 = new TForm27;
        Form18 = new TForm18;
    }
    // Setting the pointers to null lets a test close the windows itself and TearDown do it again.
    void CloseWindows() {
        delete Form18;
        Form18 = nullptr;
        delete Form19;
        Form19 = nullptr;
        delete Form20;
        Form20 = nullptr;
        delete Form27;
        Form27 = nullptr;
    }
    // The cast holds because SetUp installed an AnsweredModalWindows.
    AnsweredModalWindows& Answers() { return static_cast<AnsweredModalWindows&>(Modal()); }
    std::vector<std::string> Titles() const {
        std::vector<std::string> t;
        // Lines after the last complete entry are left out.
        for (std::size_t i = 0; i + 6 <= CalendarEntries.Count(); i += 6)
            t.push_back(CalendarEntries[i + 1]);
        return t;
    }

    TempDir dir_;
    double now_ = 0;
    FakeCalendarHost host_;
    std::unique_ptr<ModalWindows> previousModal_;
};

} // namespace zora::test

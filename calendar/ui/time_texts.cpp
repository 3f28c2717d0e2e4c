/*
 * Converts between day counts and the times and dates shown to the user. Display and parsing share
 * LongTimeFormat, and typed text gets the same blank clean-up as the formats, so a text made by
 * TimeText can be typed back in.
 */
#include "calendar/ui/time_texts.h"

#include "calendar/calendar_days.h"
#include "core/day_count.h"

#include <QDate>
#include <QLocale>

namespace zora {

namespace {

// Locales write narrow or no-break spaces before "AM"; people type blanks.
QString PlainBlanks(QString text) {
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

// The format without its time-zone fields ("t" outside quotes).
QString WithoutZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        // A doubled quote flips the flag twice and so leaves it as it was. "h:mm:ss AP t" comes
        // out as "h:mm:ss AP": simplified() removes the blank left at the end.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) continue;
        out += c;
    }
    return PlainBlanks(out).simplified();
}

} // namespace

QString LongTimeFormat() {
    return WithoutZone(QLocale().timeFormat(QLocale::LongFormat));
}

QString TimeText(double dayCount) {
    const CalendarTime t = DecodeDayCount(dayCount);
    return QLocale().toString(QTime(t.Hour, t.Minute, t.Second), LongTimeFormat());
}

std::optional<QTime> ParseTimeText(const QString& text) {
    const QString typed = PlainBlanks(text).simplified();
    // The long format is tried first; the short one accepts times typed without seconds where the
    // locale's short format has none.
    for (const QString& format :
         {LongTimeFormat(), WithoutZone(QLocale().timeFormat(QLocale::ShortFormat))}) {
        const QTime time = QLocale().toTime(typed, format);
        if (time.isValid()) return time;
    }
    return std::nullopt;
}

double AtTime(double day, const QTime& time) {
    // Any time already in day is dropped first: day 45000.75 with 09:30 gives 09:30 on day 45000,
    // not a sum. Milliseconds of time are not carried over.
    const CalendarTime d = DecodeDayCount(WholeDay(day));
    return EncodeDayCount({d.Year, d.Month, d.Day, time.hour(), time.minute(), time.second()});
}

double DayOf(const QDate& date) {
    return EncodeDayCount({date.year(), date.month(), date.day()});
}

QDate DateOf(double dayCount) {
    const CalendarTime t = DecodeDayCount(WholeDay(dayCount));
    return {t.Year, t.Month, t.Day};
}

} // namespace zora

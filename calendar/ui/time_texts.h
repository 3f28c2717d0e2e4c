#pragma once
// Times of day as the user reads and types them: the long time format of
// the user's locale (QLocale()), without a time zone. The files keep their
// own form whatever the locale (calendar/calendar_entries.h).

#include <optional>

#include <QString>
#include <QTime>

namespace zora {

QString LongTimeFormat();

// The time of day of a day count.
QString TimeText(double dayCount);

// A time typed in the locale's long or short format; nothing for any other text.
std::optional<QTime> ParseTimeText(const QString& text);

// Midnight of the day plus the time.
double AtTime(double day, const QTime& time);

// The day count of a date (midnight) and back.
double DayOf(const QDate& date);
QDate DateOf(double dayCount);

} // namespace zora

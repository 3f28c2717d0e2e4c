/*
 * Turns the date text of mail headers into day counts and back. GMTToLocalDateTime has
 * RawStrInternetToDateTime read the date and clock and leave the zone behind in the same string,
 * then takes that zone's offset off to reach UTC and adds the local offset. FormatMailDate goes
 * the other way, from a local day count to header text. The parser reports failure as 0, so its
 * result has to be tested before any arithmetic. Local offsets come from the C library and follow
 * the time zone of the process.
 */
#include "maillib/mail_date.h"

#include "core/ascii.h"
#include "maillib/mail_errors.h"
#include "maillib/mail_text.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace zora {

namespace {

constexpr double kUnixEpochDays = 25569.0; // 1 January 1970 as a day count
constexpr double kSecondsPerDay = 86400.0;

constexpr std::array<std::string_view, 7> kDays = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// By the century rule 1900 is no leap year but 2000 is.
bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The range checks on the month come first because the month indexes the table below.
bool IsValidDate(int year, int month, int day) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    return day <= kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

bool IsValidTime(int hour, int minute, int second) {
    return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

// A whole number with an optional sign; false for anything else.
bool ToInt(std::string_view text, int& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    // The end check refuses trailing characters: "10:00:00" is no number even though it starts
    // with 10, and the year detection in RawStrInternetToDateTime relies on that.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

int IntOr(std::string_view text, int fallback) {
    int value = 0;
    return ToInt(text, value) ? value : fallback;
}

// Takes the text up to delim (or all of it) off the front of rest, and the
// blanks after it.
std::string_view Fetch(std::string_view& rest, char delim) {
    const std::size_t at = rest.find(delim);
    const std::string_view word = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : TrimLeft(rest.substr(at + 1));
    return word;
}

template <std::size_t N>
int IndexOfName(const std::array<std::string_view, N>& names, std::string_view text) {
    // Positions are shifted by one so that 0 is free to mean "not found".
    for (std::size_t i = 0; i < N; ++i) {
        if (AsciiEqualIgnoreCase(names[i], text)) return static_cast<int>(i) + 1;
    }
    return 0;
}

// The zone names of RFC 822, which the numeric offsets replaced but old mail still carries.
TDateTime NamedZoneOffset(std::string_view zone) {
    struct Named {
        std::string_view name;
        int hours;
    };
    static constexpr Named kZones[] = {{"UT", 0},   {"UTC", 0},  {"GMT", 0},  {"Z", 0},
                                       {"EST", -5}, {"EDT", -4}, {"CST", -6}, {"CDT", -5},
                                       {"MST", -7}, {"MDT", -6}, {"PST", -8}, {"PDT", -7}};
    // The name ends at a blank or an opening parenthesis, so "EST (Eastern)" is looked up as
    // "EST". A name not in the table gives 0 and is thereby read as UTC.
    const std::string_view name = zone.substr(0, zone.find_first_of(" \t("));
    for (const Named& z : kZones) {
        if (AsciiEqualIgnoreCase(z.name, name)) return z.hours / 24.0;
    }
    return 0;
}

// Adding half a second before floor rounds to the nearest second, since a fraction of a day is
// seldom exact in a double. Floor also keeps the rounding right for moments before 1970, where a
// bare cast would go towards zero. Day 25570.5 gives 1.5 * 86400 = 129600.
std::time_t ToTimeT(TDateTime utc) {
    return static_cast<std::time_t>(std::floor((utc - kUnixEpochDays) * kSecondsPerDay + 0.5));
}

} // namespace

int StrToDay(std::string_view text) {
    return IndexOfName(kDays, text);
}
int StrToMonth(std::string_view text) {
    return IndexOfName(kMonths, text);
}

// Consumes the text from the front: day name, date, clock. The argument is emptied at once and
// refilled at the very end, so a failed parse leaves no zone text behind.
TDateTime RawStrInternetToDateTime(std::string& text) {
    std::string value(Trim(text));
    text.clear();
    if (value.empty()) return 0;
    if (value.size() >= 3 && StrToDay(std::string_view(value).substr(0, 3)) > 0) {
        // "Fri,7 Sep 2001" gets a blank after the comma; without it the cut at the first blank
        // below would drop the day number along with the day name.
        if (value.size() >= 5 && value[3] == ',' && value[4] != ' ') value.insert(4, 1, ' ');
        const std::size_t space = value.find(' ');
        value = space == std::string::npos ? std::string()
                                           : std::string(TrimLeft(std::string_view(value).substr(space)));
    }
    std::string_view rest = value;
    const std::size_t firstSpace = rest.find(' ');
    // A dash separates the date parts when it stands before the first blank, as in "07-Sep-01
    // 10:20". In "7 Sep 2001 10:20 -0500" the dash belongs to the zone and comes later, so blanks
    // separate. The search skips position 0, so a leading dash is not a separator.
    const std::size_t dash = rest.find('-', 1);
    const char delim = dash != std::string_view::npos && dash < firstSpace ? '-' : ' ';

    int day = 0, month = 0;
    const std::string_view first = Fetch(rest, delim);
    // Both orders are accepted: a month name in first place means month then day, otherwise the
    // day leads. An unreadable day becomes 1, but an unknown month stays 0 and fails the date
    // check.
    if (StrToMonth(first) > 0) {
        month = StrToMonth(first);
        day = IntOr(Fetch(rest, delim), 1);
    } else {
        day = IntOr(first, 1);
        month = StrToMonth(Fetch(rest, delim));
    }
    std::string_view yearWord = Fetch(rest, ' ');
    int year = 0;
    if (!ToInt(yearWord, year) || year == 1900) {
        // Day name, month, day, time, year: the year stands last.
        if (!ToInt(Trim(rest), year)) return 0;
        // In "Sep 7 10:00:00 2001" the word in the year's place is the clock. It is put back as
        // the rest, so the clock code below handles both layouts.
        rest = yearWord;
    }
    // Short years are spread over two centuries: 01 becomes 2001, 79 becomes 2079, 80 becomes 1980
    // and 99 becomes 1999.
    if (year < 80)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    if (!IsValidDate(year, month, day)) return 0;
    TDateTime result = EncodeDayCount({year, month, day});

    bool am = false, pm = false;
    if (const std::size_t at = rest.find("AM"); at != std::string_view::npos) {
        rest = rest.substr(0, at);
        am = true;
    }
    if (const std::size_t at = rest.find("PM"); at != std::string_view::npos) {
        rest = rest.substr(0, at);
        pm = true;
    }
    // Without a colon there is no clock: the result stays at midnight and the rest is passed on as
    // the zone.
    if (rest.find(':') != std::string_view::npos) {
        std::string_view clock = Fetch(rest, ' ');
        int hms[3] = {0, 0, 0};
        for (int& field : hms)
            field = IntOr(Fetch(clock, ':'), 0);
        // On the twelve-hour clock 12 AM is hour 0 and 12 PM stays 12, while 3 PM becomes 15.
        if (am && hms[0] == 12) hms[0] = 0;
        if (pm && hms[0] < 12) hms[0] += 12;
        // A bad clock voids the whole date, and second 60 is out of range here.
        if (!IsValidTime(hms[0], hms[1], hms[2])) return 0;
        result = EncodeDayCount({year, month, day, hms[0], hms[1], hms[2]});
    }
    text = std::string(TrimLeft(rest));
    return result;
}

TDateTime GmtOffsetStrToDateTime(std::string_view text) {
    const std::string_view zone = Trim(text).substr(0, 5);
    if (zone.empty() || (zone.front() != '+' && zone.front() != '-')) return 0;
    int hours = 0, minutes = 0;
    if (zone.size() < 5 || !ToInt(zone.substr(1, 2), hours) || !ToInt(zone.substr(3, 2), minutes) ||
        !IsValidTime(hours, minutes, 0))
        return 0;
    // "+0530" gives (5 * 60 + 30) / 1440, about 0.229 of a day. The sign is applied last so that
    // it covers the minutes as well.
    const TDateTime offset = (hours * 60 + minutes) / (24.0 * 60);
    return zone.front() == '-' ? -offset : offset;
}

TDateTime GMTToLocalDateTime(std::string_view text) {
    if (text.empty()) return 0;
    std::string zone(text);
    const TDateTime stamped = RawStrInternetToDateTime(zone);
    if (stamped == 0) return 0;
    // What follows a sign is read as a numeric zone, and one shorter than five characters counts
    // as offset 0. Other text goes through the zone names, where a missing zone also comes out as
    // UTC.
    const TDateTime offset = !zone.empty() && (zone.front() == '+' || zone.front() == '-')
                                 ? (zone.size() >= 5 ? GmtOffsetStrToDateTime(zone) : 0)
                                 : NamedZoneOffset(zone);
    // Zones east of Greenwich are ahead of UTC, hence the subtraction: 10:20:30 +0200 is 08:20:30
    // UTC.
    const TDateTime utc = stamped - offset;
    // The offset in force at that moment, not now: a winter mail read in summer
    // keeps its winter time.
    const std::time_t t = ToTimeT(utc);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr)
        throw EIdException("Failed attempting to retrieve time zone information.");
    return utc + static_cast<double>(local.tm_gmtoff) / kSecondsPerDay;
}

std::string FormatMailDate(TDateTime local) {
    static constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The weekday comes from the day count itself: day 25569 gives (25569 + 6) % 7 = 4, a
    // Thursday. The second remainder step keeps the index in range for negative day counts.
    const CalendarTime t = DecodeDayCount(local);
    // Day 0 was a Saturday.
    const long dayOfWeek = ((static_cast<long>(std::floor(local)) + 6) % 7 + 7) % 7;
    std::tm fields = ToTm(t);
    // mktime reads the fields as local time, which finds the moment whose offset is wanted. If it
    // fails, the header is written with +0000.
    const std::time_t moment = std::mktime(&fields);
    std::tm zone{};
    const long offset = moment != -1 && ::localtime_r(&moment, &zone) != nullptr ? zone.tm_gmtoff / 60 : 0;
    // Hours and minutes are split from the absolute value, because a remainder of a negative
    // number would carry its own sign: -210 is written as "-0330".
    const long minutes = offset < 0 ? -offset : offset;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %d %s %d %02d:%02d:%02d %c%02ld%02ld", kDayNames[dayOfWeek], t.Day,
                  kMonthNames[t.Month - 1], t.Year, t.Hour, t.Minute, t.Second, offset < 0 ? '-' : '+',
                  minutes / 60, minutes % 60);
    return buf;
}

// The sign gives the order, but the size is in the unit of the field that differed: 31 December
// 2000 against 1 January 2001 gives -1, from the year alone.
int CompareDateTime(TDateTime a, TDateTime b) {
    const CalendarTime x = DecodeDayCount(a), y = DecodeDayCount(b);
    const int pairs[][2] = {{x.Year, y.Year},
                            {x.Month, y.Month},
                            {x.Day, y.Day},
                            {x.Hour, y.Hour},
                            {x.Minute, y.Minute},
                            {x.Second, y.Second},
                            {x.Millisecond, y.Millisecond}};
    for (const auto& p : pairs) {
        if (p[0] != p[1]) return p[0] - p[1];
    }
    return 0;
}

} // namespace zora

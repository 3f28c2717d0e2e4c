#include "maillib/mail_date.h"

#include "core/ascii.h"
#include "maillib/mail_errors.h"
#include "maillib/mail_text.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <ctime>

namespace zora {

namespace {

constexpr double kUnixEpochDays = 25569.0; // 1 January 1970 as a day count
constexpr double kSecondsPerDay = 86400.0;

constexpr std::array<std::string_view, 7> kDays = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// Days since 1 January 1970 of a proleptic Gregorian date.
long DaysFromCivil(long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468;
}

void CivilFromDays(long z, int& year, int& month, int& day) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<long>(yoe) + era * 400 + (month <= 2));
}

bool IsLeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// A whole number with an optional sign; false for anything else.
bool ToInt(std::string_view text, int& value) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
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
    const std::string_view name = zone.substr(0, zone.find_first_of(" \t("));
    for (const Named& z : kZones) {
        if (AsciiEqualIgnoreCase(z.name, name)) return z.hours / 24.0;
    }
    return 0;
}

std::time_t ToTimeT(TDateTime utc) {
    return static_cast<std::time_t>(std::floor((utc - kUnixEpochDays) * kSecondsPerDay + 0.5));
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& result) {
    static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    const int last = kMonthDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    if (day > last) return false;
    result =
        static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day))) +
        kUnixEpochDays;
    return true;
}

bool TryEncodeTime(int hour, int minute, int second, int millisecond, TDateTime& result) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        return false;
    result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + millisecond) / (kSecondsPerDay * 1000.0);
    return true;
}

DateTimeFields DecodeDateTime(TDateTime value) {
    double days = std::floor(value);
    auto ms = static_cast<long long>(std::llround((value - days) * kSecondsPerDay * 1000.0));
    if (ms >= 86400000LL) {
        days += 1;
        ms -= 86400000LL;
    }
    DateTimeFields f;
    CivilFromDays(static_cast<long>(days - kUnixEpochDays), f.year, f.month, f.day);
    f.millisecond = static_cast<int>(ms % 1000);
    f.second = static_cast<int>(ms / 1000 % 60);
    f.minute = static_cast<int>(ms / 60000 % 60);
    f.hour = static_cast<int>(ms / 3600000);
    return f;
}

TDateTime LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    ::localtime_r(&t, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return (static_cast<double>(t + local.tm_gmtoff) + static_cast<double>(ms) / 1000.0) / kSecondsPerDay +
           kUnixEpochDays;
}

int StrToDay(std::string_view text) {
    return IndexOfName(kDays, text);
}
int StrToMonth(std::string_view text) {
    return IndexOfName(kMonths, text);
}

TDateTime RawStrInternetToDateTime(std::string& text) {
    std::string value(Trim(text));
    text.clear();
    if (value.empty()) return 0;
    if (value.size() >= 3 && StrToDay(std::string_view(value).substr(0, 3)) > 0) {
        if (value.size() >= 5 && value[3] == ',' && value[4] != ' ') value.insert(4, 1, ' ');
        const std::size_t space = value.find(' ');
        value = space == std::string::npos ? std::string()
                                           : std::string(TrimLeft(std::string_view(value).substr(space)));
    }
    std::string_view rest = value;
    const std::size_t firstSpace = rest.find(' ');
    const std::size_t dash = rest.find('-', 1);
    const char delim = dash != std::string_view::npos && dash < firstSpace ? '-' : ' ';

    int day = 0, month = 0;
    const std::string_view first = Fetch(rest, delim);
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
        rest = yearWord;
    }
    if (year < 80)
        year += 2000;
    else if (year <= 99)
        year += 1900;
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result)) return 0;

    bool am = false, pm = false;
    if (const std::size_t at = rest.find("AM"); at != std::string_view::npos) {
        rest = rest.substr(0, at);
        am = true;
    }
    if (const std::size_t at = rest.find("PM"); at != std::string_view::npos) {
        rest = rest.substr(0, at);
        pm = true;
    }
    if (rest.find(':') != std::string_view::npos) {
        std::string_view clock = Fetch(rest, ' ');
        int hms[3] = {0, 0, 0};
        for (int& field : hms)
            field = IntOr(Fetch(clock, ':'), 0);
        if (am && hms[0] == 12) hms[0] = 0;
        if (pm && hms[0] < 12) hms[0] += 12;
        TDateTime time = 0;
        if (!TryEncodeTime(hms[0], hms[1], hms[2], 0, time)) return 0;
        result += time;
    }
    text = std::string(TrimLeft(rest));
    return result;
}

TDateTime GmtOffsetStrToDateTime(std::string_view text) {
    const std::string_view zone = Trim(text).substr(0, 5);
    if (zone.empty() || (zone.front() != '+' && zone.front() != '-')) return 0;
    int hours = 0, minutes = 0;
    TDateTime offset = 0;
    if (zone.size() < 5 || !ToInt(zone.substr(1, 2), hours) || !ToInt(zone.substr(3, 2), minutes) ||
        hours < 0 || minutes < 0 || !TryEncodeTime(hours, minutes, 0, 0, offset))
        return 0;
    return zone.front() == '-' ? -offset : offset;
}

TDateTime GMTToLocalDateTime(std::string_view text) {
    if (text.empty()) return 0;
    std::string zone(text);
    const TDateTime stamped = RawStrInternetToDateTime(zone);
    if (stamped == 0) return 0;
    const TDateTime offset = !zone.empty() && (zone.front() == '+' || zone.front() == '-')
                                 ? (zone.size() >= 5 ? GmtOffsetStrToDateTime(zone) : 0)
                                 : NamedZoneOffset(zone);
    const TDateTime utc = stamped - offset;
    // The offset in force at that moment, not now: a winter mail read in summer
    // keeps its winter time.
    const std::time_t t = ToTimeT(utc);
    std::tm local{};
    if (::localtime_r(&t, &local) == nullptr)
        throw EIdException("Failed attempting to retrieve time zone information.");
    return utc + static_cast<double>(local.tm_gmtoff) / kSecondsPerDay;
}

int CompareDateTime(TDateTime a, TDateTime b) {
    const DateTimeFields x = DecodeDateTime(a), y = DecodeDateTime(b);
    const int pairs[][2] = {{x.year, y.year},
                            {x.month, y.month},
                            {x.day, y.day},
                            {x.hour, y.hour},
                            {x.minute, y.minute},
                            {x.second, y.second},
                            {x.millisecond, y.millisecond}};
    for (const auto& p : pairs) {
        if (p[0] != p[1]) return p[0] - p[1];
    }
    return 0;
}

} // namespace zora

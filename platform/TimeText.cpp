/*
 * Turns a count of seconds since the epoch into text in three fixed layouts of local time, and
 * reads the host's clocks. Two layouts are character templates whose digits are overwritten in
 * place, so their length and separators never depend on the value. The ISO form goes through
 * snprintf instead and adds the zone's offset.
 */
#include "platform/TimeText.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace tolmi {

namespace {

// Broken-down local time; the epoch itself when the moment cannot be represented, so the
// text keeps its fixed layout.
std::tm LocalTime(std::int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) {
        tm = std::tm{};
        // Only the fields zero gets wrong for 1970-01-01: years count from 1900, and that day was
        // a Thursday, 4 counted from Sunday.
        tm.tm_year = 70;
        tm.tm_mday = 1;
        tm.tm_wday = 4;
    }
    return tm;
}

// Writes exactly two characters and no terminator. Larger values keep their last two digits, so
// the year 2024 becomes "24"; taking the remainder before dropping the sign means the negation
// cannot overflow.
void TwoDigits(char* out, int value) {
    value %= 100;
    if (value < 0) value = -value;
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
}

}  // namespace

std::string SnapshotTimeText(std::int64_t secondsSinceEpoch) {
    std::tm tm = LocalTime(secondsSinceEpoch);
    char buf[17] = {'0', '0', '/', '0', '0', '/', '0', '0', ' ',
                    '0', '0', ':', '0', '0', ':', '0', '0'};
    TwoDigits(buf + 0, tm.tm_year + 1900);
    TwoDigits(buf + 3, tm.tm_mon + 1);
    TwoDigits(buf + 6, tm.tm_mday);
    TwoDigits(buf + 9, tm.tm_hour);
    TwoDigits(buf + 12, tm.tm_min);
    TwoDigits(buf + 15, tm.tm_sec);
    // The template has no terminating zero, so the length has to be given.
    return std::string(buf, sizeof buf);
}

std::string RunTimeText(std::int64_t secondsSinceEpoch) {
    static constexpr char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    std::tm tm = LocalTime(secondsSinceEpoch);
    char buf[16] = {'0', '0', '/', '0', '0', '(', 'S', 'u', 'n', ')', ' ', '0', '0', ':', '0', '0'};
    TwoDigits(buf + 0, tm.tm_mon + 1);
    TwoDigits(buf + 3, tm.tm_mday);
    // The second remainder brings a negative weekday back into 0 to 6.
    const char* day = kDays[(tm.tm_wday % 7 + 7) % 7];
    buf[6] = day[0];
    buf[7] = day[1];
    buf[8] = day[2];
    TwoDigits(buf + 11, tm.tm_hour);
    TwoDigits(buf + 14, tm.tm_min);
    return std::string(buf, sizeof buf);
}

std::string IsoTimeText(std::int64_t secondsSinceEpoch) {
    std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    // A moment the host cannot break down is written in UTC from the epoch, as above.
    if (!localtime_r(&t, &tm)) {
        t = 0;
        gmtime_r(&t, &tm);
    }
    const long offset = tm.tm_gmtoff;
    // No zone is a day away from UTC.
    const int minutes = static_cast<int>((offset < 0 ? -offset : offset) / 60 % (24 * 60));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d",
                  tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                  tm.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return buf;
}

double Clock::Elapsed() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t SystemClock::Now() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace tolmi

// The start-time filter: the clock and its ctime() text, the DOS packed
// stamps, and the comparison of instants that skips files newer than the
// run.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

StartTime
fields(int year, int month, int day, int hour, int minute, int second)
{
    StartTime t;
    t.year = static_cast<int16_t>(year);
    t.month = static_cast<int16_t>(month);
    t.day = static_cast<int16_t>(day);
    t.hour = static_cast<int16_t>(hour);
    t.minute = static_cast<int16_t>(minute);
    t.second = static_cast<int16_t>(second);
    return t;
}

std::string
show(const StartTime& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return text;
}

uint16_t
date_word(int year, int month, int day)
{
    return static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
}

uint16_t
time_word(int hour, int minute, int second)
{
    return static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
}

struct CtimeCase {
    const char* text;
    StartTime expected;
};

TEST(StartTime, ReadsTheCtimeLayout)
{
    const CtimeCase cases[] = {
        {"Wed Jun  5 21:49:08 1993\n", fields(1993, 6, 5, 21, 49, 8)},
        {"Wed Jun 05 21:49:08 1993\n", fields(1993, 6, 5, 21, 49, 8)},
        {"Mon Jan  1 00:00:00 2024\n", fields(2024, 1, 1, 0, 0, 0)},
        {"Fri Dec 31 23:59:59 1999\n", fields(1999, 12, 31, 23, 59, 59)},
        {"Tue Feb 29 12:07:03 2000\n", fields(2000, 2, 29, 12, 7, 3)},
        {"Sat Dec 31 23:59:59 2107\n", fields(2107, 12, 31, 23, 59, 59)},
        // the weekday is not read
        {"??? May 10 09:30:00 1996\n", fields(1996, 5, 10, 9, 30, 0)},
    };
    for (const CtimeCase& c : cases)
        EXPECT_EQ(show(parse_ctime_text(c.text)), show(c.expected)) << c.text;
}

TEST(StartTime, EveryMonthName)
{
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int m = 0; m < 12; ++m) {
        std::string text = std::string("Thu ") + months[m] + " 10 01:02:03 2001\n";
        EXPECT_EQ(parse_ctime_text(text.c_str()).month, m + 1) << text;
    }
}

// The clock that clock_seconds reads: on POSIX hosts the precise one,
// which time() can lag by a tick.
std::time_t
host_now()
{
#ifdef _WIN32
    return std::time(nullptr);
#else
    struct timespec precise {};
    ::clock_gettime(CLOCK_REALTIME, &precise);
    return precise.tv_sec;
#endif
}

TEST(StartTime, ClockSecondsIsNow)
{
    std::time_t before = host_now();
    long long now = clock_seconds();
    std::time_t after = host_now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

// One reading of the clock gives both the instant and its local fields.
TEST(StartTime, TakeStartTimeReadsTheClockOnce)
{
    const long long saved_seconds = run_state.start_seconds;
    const StartTime saved = run_state.start_time;
    std::time_t before = host_now();
    take_start_time();
    std::time_t after = host_now();
    EXPECT_LE(before, run_state.start_seconds);
    EXPECT_LE(run_state.start_seconds, after);
    char text[26];
    local_time_text(run_state.start_seconds, text);
    EXPECT_EQ(show(run_state.start_time), show(parse_ctime_text(text)));
    run_state.start_seconds = saved_seconds;
    run_state.start_time = saved;
}

TEST(FileStamp, DecodesTheDosWords)
{
    EXPECT_EQ(show(decode_dos_stamp(date_word(1996, 5, 10), time_word(9, 30, 14))),
              show(fields(1996, 5, 10, 9, 30, 14)));
    EXPECT_EQ(show(decode_dos_stamp(0x0021, 0)), show(fields(1980, 1, 1, 0, 0, 0)));
    EXPECT_EQ(show(decode_dos_stamp(date_word(2107, 12, 31), time_word(23, 59, 58))),
              show(fields(2107, 12, 31, 23, 59, 58)));
    // Every bit set: each field takes only its own bits.
    EXPECT_EQ(show(decode_dos_stamp(0xFFFF, 0xFFFF)), show(fields(2107, 15, 31, 31, 63, 62)));
    EXPECT_EQ(show(decode_dos_stamp(0, 0x001F)), show(fields(1980, 0, 0, 0, 0, 62)));
}

// Runs a test body in a fixed time zone and puts the zone back afterwards.
class InTimeZone : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tz = std::getenv("TZ");
        had_tz_ = tz != nullptr;
        if (had_tz_)
            old_tz_ = tz;
    }
    void TearDown() override
    {
        if (had_tz_)
            ::setenv("TZ", old_tz_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    static void use_zone(const char* tz)
    {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    static StartTime packed(long long seconds)
    {
        uint16_t date = 0xDEAD;
        uint16_t time = 0xBEEF;
        pack_dos_stamp(seconds, date, time);
        return decode_dos_stamp(date, time);
    }

    bool had_tz_ = false;
    std::string old_tz_;
};

struct PackCase {
    long long seconds;
    StartTime expected;
};

TEST_F(InTimeZone, PacksHostTimesIntoDosStamps)
{
    use_zone("UTC0");
    const StartTime first = fields(1980, 1, 1, 0, 0, 0);
    const StartTime last = fields(2107, 12, 31, 23, 59, 58);
    const PackCase cases[] = {
        {315532800, first},                                   // 1980-01-01 00:00:00
        {315532801, first},                                   // odd second rounds down
        {315532799, first},                                   // 1979-12-31 23:59:59
        {0, first},
        {-1, first},
        {LLONG_MIN, first},
        {831720615, fields(1996, 5, 10, 9, 30, 14)},          // 09:30:15
        {951825600, fields(2000, 2, 29, 12, 0, 0)},
        {1709622539, fields(2024, 3, 5, 7, 8, 58)},           // 07:08:59
        {4354819199, last},                                   // 2107-12-31 23:59:59
        {4354819200, last},                                   // 2108-01-01 00:00:00
        {4354819200LL * 100, last},
        {LLONG_MAX, last},  // too far for the host's local time
    };
    for (const PackCase& c : cases)
        EXPECT_EQ(show(packed(c.seconds)), show(c.expected)) << c.seconds << " s";
}

TEST_F(InTimeZone, StampsAreInLocalTime)
{
    use_zone("EST5");
    EXPECT_EQ(show(packed(831720615)), show(fields(1996, 5, 10, 4, 30, 14)));
    // 1980-01-01 00:00:00 UTC is still 1979 here.
    EXPECT_EQ(show(packed(315532800)), show(fields(1980, 1, 1, 0, 0, 0)));
    EXPECT_EQ(show(packed(315532800 + 5 * 3600)), show(fields(1980, 1, 1, 0, 0, 0)));
    EXPECT_EQ(show(packed(315532800 + 5 * 3600 + 2)), show(fields(1980, 1, 1, 0, 0, 2)));
}

struct TextCase {
    const char* tz;
    long long seconds;
    const char* text;
};

TEST_F(InTimeZone, LocalTimeTextHasTheCtimeLayout)
{
    const TextCase cases[] = {
        {"UTC0", 0, "Thu Jan  1 00:00:00 1970\n"},
        {"UTC0", 831720615, "Fri May 10 09:30:15 1996\n"},
        {"EST5EDT,M3.2.0,M11.1.0", 831720615, "Fri May 10 05:30:15 1996\n"},
        {"EST5EDT,M3.2.0,M11.1.0", 1730613600 - 1, "Sun Nov  3 01:59:59 2024\n"},
        {"EST5EDT,M3.2.0,M11.1.0", 1730613600, "Sun Nov  3 01:00:00 2024\n"},
        {"UTC0", 951825600 + 11 * 86400 + 3723, "Sat Mar 11 13:02:03 2000\n"},
        {"UTC0", 4354819199, "Sat Dec 31 23:59:59 2107\n"},
    };
    for (const TextCase& c : cases) {
        use_zone(c.tz);
        char text[26];
        std::memset(text, '#', sizeof text);
        local_time_text(c.seconds, text);
        EXPECT_EQ(std::string(text, 25), c.text) << c.tz << ", " << c.seconds << " s";
        EXPECT_EQ(text[25], '\0');
    }
}

// Seconds since 1970 of a date and time in UTC.
long long
at(int year, int month, int day, int hour, int minute, int second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return static_cast<long long>(::timegm(&t));
}

struct FilterCase {
    const char* what;
    long long start;
    long long written;
    bool skipped;
};

TEST(StartTimeFilter, ComparesInstants)
{
    const long long may10 = at(1996, 5, 10, 9, 30, 0);
    const long long now = at(2024, 3, 5, 7, 8, 59);
    const long long first = at(1980, 1, 1, 0, 0, 0);
    const long long past = at(2108, 1, 1, 0, 0, 0);
    const FilterCase cases[] = {
        {"equal to the second", may10, may10, false},
        {"two seconds later", may10, may10 + 2, true},
        {"two seconds earlier", may10 + 2, may10, false},
        {"odd second after an even start rounds down to it", may10, may10 + 1, false},
        {"odd second three after an even start", may10, may10 + 3, true},
        {"odd start second, even second before it", may10 + 1, may10, false},
        {"odd start second, even second after it", may10 + 1, may10 + 2, true},
        {"odd start second, odd second after it", may10 + 1, may10 + 3, true},
        {"earlier year, later month and day", may10, at(1995, 5, 20, 0, 0, 0), false},
        {"earlier day, later time", may10, at(1996, 5, 9, 9, 45, 0), false},
        {"later minute, earlier second", at(1996, 5, 10, 9, 30, 58), at(1996, 5, 10, 9, 31, 0), true},
        {"later day, earlier time", may10, at(1996, 5, 11, 0, 0, 0), true},
        {"later year, earlier month", may10, at(1997, 1, 1, 0, 0, 0), true},
        {"1999 against 2000", at(2000, 1, 1, 0, 0, 0), at(1999, 12, 31, 23, 59, 58), false},
        {"1999 against 2024", now, at(1999, 12, 31, 23, 59, 58), false},
        {"2000 against 1999", at(1999, 12, 31, 23, 59, 59), at(2000, 1, 1, 0, 0, 0), true},
        {"2107 against 2024", now, at(2107, 1, 1, 0, 0, 0), true},
        {"1980 against 1980", first, first, false},
        {"first DOS second, one after", first, first + 1, false},
        {"first DOS second, two after", first, first + 2, true},
        // A date a DOS stamp cannot hold: before 1980 converted, after
        // 2107 skipped, whatever the clock says.
        {"1979 against 2024", now, first - 1, false},
        {"1970", now, 0, false},
        {"before 1970", now, -1, false},
        {"earliest instant", now, LLONG_MIN, false},
        {"1970 against a clock in 1970", 0, 0, false},
        {"1975 against a clock in 1970", 0, at(1975, 1, 1, 0, 0, 0), false},
        {"2107 against a clock in 1970", 0, past - 2, true},
        {"last DOS second against a clock past 2107", past + 1000, past - 1, false},
        {"2108 against 2024", now, past, true},
        {"2108 against a clock past it", past + 1000, past, true},
        {"latest instant", past + 1000, LLONG_MAX, true},
    };
    const long long saved = run_state.start_seconds;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        run_state.start_seconds = c.start;
        EXPECT_EQ(is_after_start(c.written), c.skipped);
        // The comparison changes nothing: asked again, the same answer.
        EXPECT_EQ(is_after_start(c.written), c.skipped);
        EXPECT_EQ(run_state.start_seconds, c.start);
    }
    run_state.start_seconds = saved;
}

// In the hour that repeats when daylight saving time ends, a page written
// before the run reads as later on the local clock; the filter goes by the
// instants.
TEST_F(InTimeZone, RepeatedHourAtTheEndOfDaylightSavingTime)
{
    use_zone("EST5EDT,M3.2.0,M11.1.0");
    const long long change = at(2024, 11, 3, 6, 0, 0);  // 02:00 EDT becomes 01:00 EST
    const long long start = change + 10 * 60;           // 01:10 EST
    const long long page = start - 33 * 60;             // 01:37 EDT
    const long long saved = run_state.start_seconds;
    run_state.start_seconds = start;
    char text[26];
    local_time_text(start, text);
    ASSERT_GT(show(packed(page)), show(parse_ctime_text(text)));
    EXPECT_FALSE(is_after_start(page));
    EXPECT_FALSE(is_after_start(start));
    EXPECT_TRUE(is_after_start(start + 2));
    EXPECT_TRUE(is_after_start(start + 3600));
    run_state.start_seconds = saved;
}

}  // namespace

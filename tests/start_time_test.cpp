// The start-time filter: reading the ctime() text, the DOS packed stamps and
// the field-by-field comparison that skips files newer than the run.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "untag/driver.h"
#include "untag/platform.h"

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

// The clock that local_time_text reads: on POSIX hosts the precise one,
// which time() can lag by a tick, so that the second would seem not to
// have changed while the text already shows the next.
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

TEST(StartTime, LocalTimeTextHasTheCtimeLayoutOfNow)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::time_t before = host_now();
        char text[26];
        std::memset(text, '#', sizeof text);
        local_time_text(text);
        std::time_t after = host_now();
        if (before != after)
            continue;  // a second went by: the text may show either

        SCOPED_TRACE(std::string(text, 25));
        EXPECT_EQ(text[3], ' ');
        EXPECT_EQ(text[7], ' ');
        EXPECT_EQ(text[10], ' ');
        EXPECT_EQ(text[13], ':');
        EXPECT_EQ(text[16], ':');
        EXPECT_EQ(text[19], ' ');
        EXPECT_EQ(text[24], '\n');
        EXPECT_EQ(text[25], '\0');
        EXPECT_TRUE(text[8] == ' ' || (text[8] >= '1' && text[8] <= '3'));

        std::tm local{};
        ::localtime_r(&before, &local);
        EXPECT_EQ(std::string(text, 3), kDays[local.tm_wday]);
        StartTime read = parse_ctime_text(text);
        EXPECT_EQ(show(read), show(fields(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                          local.tm_hour, local.tm_min, local.tm_sec)));
        return;
    }
    FAIL() << "the clock never held still for a second";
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

struct FilterCase {
    const char* what;
    StartTime start;
    StartTime file;
    bool skipped;
};

TEST(StartTimeFilter, ComparesFieldByField)
{
    const FilterCase cases[] = {
        {"equal to the second", fields(1996, 5, 10, 9, 30, 0), fields(1996, 5, 10, 9, 30, 0), false},
        {"two seconds later", fields(1996, 5, 10, 9, 30, 0), fields(1996, 5, 10, 9, 30, 2), true},
        {"two seconds earlier", fields(1996, 5, 10, 9, 30, 2), fields(1996, 5, 10, 9, 30, 0), false},
        {"odd start second, even file second before it", fields(1996, 5, 10, 9, 30, 1),
         fields(1996, 5, 10, 9, 30, 0), false},
        {"odd start second, even file second after it", fields(1996, 5, 10, 9, 30, 1),
         fields(1996, 5, 10, 9, 30, 2), true},
        {"earlier year, later month and day", fields(1996, 5, 10, 9, 30, 0), fields(1995, 5, 20, 0, 0, 0),
         false},
        {"earlier year, end of year", fields(1996, 5, 10, 9, 30, 0), fields(1995, 12, 31, 23, 59, 58), false},
        {"earlier day, later time", fields(1996, 5, 10, 9, 30, 0), fields(1996, 5, 9, 9, 45, 0), false},
        {"earlier month, later day", fields(1996, 5, 10, 9, 30, 0), fields(1996, 4, 30, 23, 0, 0), false},
        {"later minute, earlier second", fields(1996, 5, 10, 9, 30, 58), fields(1996, 5, 10, 9, 31, 0), true},
        {"later hour, earlier minute", fields(1996, 5, 10, 9, 30, 0), fields(1996, 5, 10, 10, 0, 0), true},
        {"later day, earlier time", fields(1996, 5, 10, 9, 30, 0), fields(1996, 5, 11, 0, 0, 0), true},
        {"later month, earlier day", fields(1996, 5, 10, 9, 30, 0), fields(1996, 6, 1, 0, 0, 0), true},
        {"later year, earlier month", fields(1996, 5, 10, 9, 30, 0), fields(1997, 1, 1, 0, 0, 0), true},
        {"1999 against 2000", fields(2000, 1, 1, 0, 0, 0), fields(1999, 12, 31, 23, 59, 58), false},
        {"1999 against 2024", fields(2024, 3, 5, 7, 8, 59), fields(1999, 12, 31, 23, 59, 58), false},
        {"earlier in 2024", fields(2024, 3, 5, 7, 8, 59), fields(2024, 3, 5, 7, 8, 58), false},
        {"2000 against 1999", fields(1999, 12, 31, 23, 59, 59), fields(2000, 1, 1, 0, 0, 0), true},
        {"2107 against 2024", fields(2024, 3, 5, 7, 8, 59), fields(2107, 1, 1, 0, 0, 0), true},
        {"1980 against 1980", fields(1980, 1, 1, 0, 0, 0), fields(1980, 1, 1, 0, 0, 0), false},
    };
    const StartTime saved = start_time;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        start_time = c.start;
        uint16_t date = date_word(c.file.year, c.file.month, c.file.day);
        uint16_t time = time_word(c.file.hour, c.file.minute, c.file.second);
        ASSERT_EQ(show(decode_dos_stamp(date, time)), show(c.file));
        EXPECT_EQ(is_after_start(date, time), c.skipped);
        // The comparison changes nothing: asked again, the same answer.
        EXPECT_EQ(is_after_start(date, time), c.skipped);
        EXPECT_EQ(show(start_time), show(c.start));
    }
    start_time = saved;
}

}  // namespace

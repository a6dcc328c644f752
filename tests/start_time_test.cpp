// The start-time filter: the clock, and the comparison of instants that
// skips files newer than the run, with the years and the even seconds of a
// DOS stamp.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "fake_host.h"
#include "untag/dos_host.h"
#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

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
    long long now = real_host().clock_seconds();
    std::time_t after = host_now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, after);
}

// The start is read once, from the clock.
TEST(StartTime, TakeStartTimeReadsTheClock)
{
    RunState run;
    std::time_t before = host_now();
    take_start_time(run, real_host());
    std::time_t after = host_now();
    EXPECT_LE(before, run.start_seconds);
    EXPECT_LE(run.start_seconds, after);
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
    // The local clock reading of an instant, as text that sorts by it.
    static std::string local_reading(long long seconds)
    {
        std::time_t t = static_cast<std::time_t>(seconds);
        std::tm local{};
        ::localtime_r(&t, &local);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
        return text;
    }

    bool had_tz_ = false;
    std::string old_tz_;
};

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
    RunState run;
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.what);
        run.start_seconds = c.start;
        EXPECT_EQ(is_after_start(run, c.written), c.skipped);
        // The comparison changes nothing: asked again, the same answer.
        EXPECT_EQ(is_after_start(run, c.written), c.skipped);
        EXPECT_EQ(run.start_seconds, c.start);
    }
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
    RunState run;
    run.start_seconds = start;
    ASSERT_GT(local_reading(page), local_reading(start));
    EXPECT_FALSE(is_after_start(run, page));
    EXPECT_FALSE(is_after_start(run, start));
    EXPECT_TRUE(is_after_start(run, start + 2));
    EXPECT_TRUE(is_after_start(run, start + 3600));
}

}  // namespace

#include <cstring>

#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

// The years a DOS stamp holds, 1980 to 2107, as instants; their ends are
// taken in UTC.
constexpr long long kFirstDosSecond = 315532800;   // 1980-01-01 00:00:00
constexpr long long kPastDosSeconds = 4354819200;  // 2108-01-01 00:00:00

constexpr const char* kMonthTable[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The decimal value of `size` characters; a leading blank counts as zero.
int16_t
decimal_field(const char* text, size_t size)
{
    int value = 0;
    for (size_t i = 0; i < size; ++i) {
        if (text[i] >= '0' && text[i] <= '9')
            value = value * 10 + (text[i] - '0');
    }
    return static_cast<int16_t>(value);
}

}  // namespace

StartTime
parse_ctime_text(const char* text)
{
    StartTime t;
    for (int16_t m = 0; m < 12; ++m) {
        if (std::strncmp(text + 4, kMonthTable[m], 3) == 0) {
            t.month = static_cast<int16_t>(m + 1);
            break;
        }
    }
    t.day = decimal_field(text + 8, 2);
    t.hour = decimal_field(text + 11, 2);
    t.minute = decimal_field(text + 14, 2);
    t.second = decimal_field(text + 17, 2);
    t.year = decimal_field(text + 20, 4);
    return t;
}

void
take_start_time()
{
    run_state.start_seconds = clock_seconds();
    char text[26];
    local_time_text(run_state.start_seconds, text);
    run_state.start_time = parse_ctime_text(text);
}

FileStamp
decode_dos_stamp(uint16_t date, uint16_t time)
{
    FileStamp f;
    f.year = static_cast<int16_t>(1980 + (date >> 9));
    f.month = static_cast<int16_t>((date >> 5) & 0x0F);
    f.day = static_cast<int16_t>(date & 0x1F);
    f.hour = static_cast<int16_t>(time >> 11);
    f.minute = static_cast<int16_t>((time >> 5) & 0x3F);
    f.second = static_cast<int16_t>(2 * (time & 0x1F));
    return f;
}

bool
is_after_start(long long written)
{
    // Instants, not local clock readings: those repeat an hour when daylight
    // saving time ends, and a page written before the run would read as
    // newer.  A page whose date a DOS stamp cannot hold is converted when it
    // lies before 1980 and skipped when it lies after 2107, whatever the
    // clock reads.
    if (written < kFirstDosSecond)
        return false;
    if (written >= kPastDosSeconds)
        return true;
    // A DOS stamp counts the seconds in steps of two.
    long long stamped = written - written % 2;
    return stamped > run_state.start_seconds;
}

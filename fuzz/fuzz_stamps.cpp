// Fuzzes the time stamps: the DOS stamp decoding and packing, the parsing
// of the clock text and the start-time comparison.
//
// Input, read in this order (missing bytes are 0):
//   26 bytes  a clock text, parsed as it stands (heap block of exactly 26)
//   4 bytes   a DOS date word and time word
//   16 bytes  a page's last write and the start, seconds since the epoch
//   8 bytes   seconds since the epoch, packed into a DOS stamp
//   6 bytes   fields of a well-formed clock text, parsed back
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <tuple>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

// The size of a ctime text: 24 characters, an LF and the closing NUL.
constexpr size_t kClockTextSize = 26;

// Takes values off the front of the input. Each check uses up its own bytes, so a later check sees
// what the earlier ones left.
struct Reader {
    const uint8_t* data;
    size_t size;

    // Once the input is used up this gives 0 and leaves `data` alone, so the checks need no length
    // test of their own.
    uint8_t byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }

    uint16_t word()
    {
        // The high byte is read in its own statement because C++ does not fix the order of two
        // calls within one expression. Bytes 0x12, 0x34 give 0x1234.
        uint16_t high = byte();
        return static_cast<uint16_t>((high << 8) | byte());
    }

    long long seconds()
    {
        // Shifting is done unsigned, so the top bit can be filled without signed overflow; eight
        // 0xFF bytes give -1, which lets instants before 1970 through.
        uint64_t raw = 0;
        for (int i = 0; i < 8; ++i)
            raw = (raw << 8) | byte();
        return static_cast<long long>(raw);
    }
};

// Lets one comparison cover all six fields, for a decoded stamp as well as a start time.
auto
as_tuple(const StartTime& t)
{
    return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

bool
in_range(int value, int low, int high)
{
    return value >= low && value <= high;
}

void
check_clock_text(Reader& in)
{
    // No NUL is added after the 26 bytes, so the parser must not count on finding one.
    std::unique_ptr<char[]> text(new char[kClockTextSize]);
    for (size_t i = 0; i < kClockTextSize; ++i)
        text[i] = static_cast<char>(in.byte());
    StartTime t = parse_ctime_text(text.get());
    // Arbitrary bytes need not form a real date, so the limits are only what two or four digits
    // can hold, and month 0 passes.
    if (!in_range(t.month, 0, 12) || !in_range(t.day, 0, 99) || !in_range(t.hour, 0, 99) ||
        !in_range(t.minute, 0, 99) || !in_range(t.second, 0, 99) || !in_range(t.year, 0, 9999))
        fail("parse_ctime_text gave a field out of the range of its digits");
}

void
check_decoding(Reader& in)
{
    uint16_t date = in.word();
    uint16_t time = in.word();
    FileStamp f = decode_dos_stamp(date, time);
    // Every bit pattern must decode, even month 0 or 15. Date 0x5A21 is 45, 1, 1, giving
    // 2025-01-01; time 0xBF7D is 23, 59, 29, giving 23:59:58.
    if (f.year != 1980 + (date >> 9) || f.month != ((date >> 5) & 15) || f.day != (date & 31) ||
        f.hour != (time >> 11) || f.minute != ((time >> 5) & 63) || f.second != 2 * (time & 31))
        fail("decode_dos_stamp does not take the fields from their bits");
}

void
check_filter(Reader& in)
{
    constexpr long long kFirstDosSecond = 315532800;   // 1980-01-01 00:00:00 UTC
    constexpr long long kPastDosSeconds = 4354819200;  // 2108-01-01 00:00:00 UTC
    long long written = in.seconds();
    long long start = in.seconds();
    // is_after_start takes the start from run_state, so it must be set before the call.
    run_state.start_seconds = start;
    bool skipped = is_after_start(written);
    if (is_after_start(written) != skipped || run_state.start_seconds != start)
        fail("is_after_start changed its answer or the start");
    // Outside the DOS years the start does not matter: earlier pages are kept and later ones
    // skipped.
    if (written < kFirstDosSecond) {
        if (skipped)
            fail("is_after_start skipped a page dated before 1980");
    } else if (written >= kPastDosSeconds) {
        if (!skipped)
            fail("is_after_start kept a page dated after 2107");
    } else {
        // An even second counts as it is, an odd one as the second before.
        bool later = written > start && (written % 2 == 0 || written - 1 > start);
        // With start 1000000000, a page written at 1000000001 counts as 1000000000 and is kept;
        // one at 1000000002 is skipped.
        if (skipped != later)
            fail("is_after_start is not the comparison with the start in two-second steps");
    }
}

void
check_packing(Reader& in)
{
    long long packed = in.seconds();
    uint16_t date = 0;
    uint16_t time = 0;
    pack_dos_stamp(packed, date, time);
    FileStamp f = decode_dos_stamp(date, time);
    // This holds for any 64-bit instant, including those no DOS stamp can express. Seconds end at
    // 58 because a stamp counts them in twos.
    if (!in_range(f.year, 1980, 2107) || !in_range(f.month, 1, 12) || !in_range(f.day, 1, 31) ||
        !in_range(f.hour, 0, 23) || !in_range(f.minute, 0, 59) || !in_range(f.second, 0, 58))
        fail("pack_dos_stamp gave a stamp with a field out of range");

    std::time_t t = static_cast<std::time_t>(packed);
    std::tm local{};
    // localtime_r fails when the year does not fit its int; there is then no local time to compare
    // with.
    if (::localtime_r(&t, &local) == nullptr)
        return;
    // Widened before adding 1900, since tm_year may lie near the top of int.
    long long year = static_cast<long long>(local.tm_year) + 1900;
    if (year < 1980 || year > 2107)
        return;
    StartTime expected;
    expected.year = static_cast<int16_t>(year);
    expected.month = static_cast<int16_t>(local.tm_mon + 1);
    expected.day = static_cast<int16_t>(local.tm_mday);
    expected.hour = static_cast<int16_t>(local.tm_hour);
    expected.minute = static_cast<int16_t>(local.tm_min);
    // A leap second 60 is first cut to 59, then rounded down to the even 58.
    expected.second = static_cast<int16_t>((local.tm_sec > 59 ? 59 : local.tm_sec) / 2 * 2);
    if (as_tuple(f) != as_tuple(expected))
        fail("pack_dos_stamp does not keep the local date and time");
}

void
check_clock_round_trip(Reader& in)
{
    // The weekday is chosen from the day number, not the calendar; it only fills its three
    // columns, as the comparison has no weekday field.
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    StartTime t;
    t.month = static_cast<int16_t>(in.byte() % 12 + 1);
    t.day = static_cast<int16_t>(in.byte() % 31 + 1);
    t.hour = static_cast<int16_t>(in.byte() % 24);
    t.minute = static_cast<int16_t>(in.byte() % 60);
    t.second = static_cast<int16_t>(in.byte() % 60);
    // Gives years from 1980 to 2869, so the text has four year digits.
    t.year = static_cast<int16_t>(1980 + in.byte() % 128 * 7 % 8020);
    char text[64];  // room for any int16_t fields, so the size check below decides
    std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %04d\n", kDays[t.day % 7], kMonths[t.month - 1],
                  t.day, t.hour, t.minute, t.second, t.year);
    // Checked before parsing, so that a wrong layout here is not reported as a parser failure.
    if (std::strlen(text) != kClockTextSize - 1)
        fail("the clock text of the round trip is not 25 characters");
    if (as_tuple(parse_ctime_text(text)) != as_tuple(t))
        fail("parse_ctime_text does not give back the fields of a clock text");
}

}  // namespace

int
fuzz_stamps_input(const uint8_t* data, size_t size)
{
    // All checks share one reader and use 60 bytes in total; changing their order or sizes changes
    // what a stored input means.
    Reader in{data, size};
    check_clock_text(in);
    check_decoding(in);
    check_filter(in);
    check_packing(in);
    check_clock_round_trip(in);
    return 0;
}

#ifndef UNTAG_FUZZ_REPLAY
// libFuzzer calls this once, before the first input.
extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
    keep_property_stream();
    return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz_stamps_input(data, size);
}
#endif

#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

// The years a DOS stamp holds, 1980 to 2107, as instants; their ends are
// taken in UTC.
constexpr long long kFirstDosSecond = 315532800;   // 1980-01-01 00:00:00
constexpr long long kPastDosSeconds = 4354819200;  // 2108-01-01 00:00:00

}  // namespace

void
take_start_time(RunState& run, DosHost& host)
{
    run.start_seconds = host.clock_seconds();
}

bool
is_after_start(const RunState& run, long long written)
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
    return stamped > run.start_seconds;
}

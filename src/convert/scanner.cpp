// The bulk conversion: `convert_stream` gives the same bytes as
// `convert_stream_by_char` working on the input buffer directly (see
// scan_loop.h).  The scan is built once for each state it runs in, and on
// x86 twice, for SSE2 and for processors with AVX2; the build is chosen
// when the run starts.
#include <array>

#include "scan_loop.h"
#include "untag/convert.h"
#include "untag/records.h"
#include "untag/text_stream.h"

namespace {

// scan_buffer built for the base lanes, and on x86 for AVX2.
struct BaseScan {
    template <bool kInTable, bool kWrapping, bool kEveryTag>
    static void scan(RunState& run, TextInput& in)
    {
        scan_buffer<kInTable, kWrapping, kEveryTag, BaseLanes>(run, in);
    }
};

#if UNTAG_AVX2_LANES
struct Avx2Scan {
    template <bool kInTable, bool kWrapping, bool kEveryTag>
    [[gnu::target("avx2,bmi,bmi2")]] static void scan(RunState& run, TextInput& in)
    {
        scan_buffer<kInTable, kWrapping, kEveryTag, Avx2Lanes>(run, in);
    }
};
#endif

using Scan = void (*)(RunState&, TextInput&);
// By [in a table][wrapping][every tag].
using ScanTable = std::array<std::array<std::array<Scan, 2>, 2>, 2>;

template <class Build>
constexpr ScanTable
make_scans()
{
    ScanTable table{};
    table[0][0] = {Build::template scan<false, false, false>, Build::template scan<false, false, true>};
    table[0][1] = {Build::template scan<false, true, false>, Build::template scan<false, true, true>};
    table[1][0] = {Build::template scan<true, false, false>, Build::template scan<true, false, true>};
    table[1][1] = {Build::template scan<true, true, false>, Build::template scan<true, true, true>};
    return table;
}

constexpr ScanTable kBaseScans = make_scans<BaseScan>();
#if UNTAG_AVX2_LANES
constexpr ScanTable kAvx2Scans = make_scans<Avx2Scan>();
#endif

// The build of the scan for this processor and the run's choice.
const ScanTable&
best_scans([[maybe_unused]] const RunState& run)
{
#if UNTAG_AVX2_LANES
    if (use_avx2_lanes(run.base_lanes_only))
        return kAvx2Scans;
#endif
    return kBaseScans;
}

// The scan_buffer for the present state.
void
scan_buffer_in_state(RunState& run, TextInput& in)
{
    best_scans(run)[run.markup.in_table != 0][run.options.max_line_length > 0][!in_fast_state(run)](run, in);
}

}  // namespace

void
convert_stream(RunState& run, TextInput& in)
{
    for (;;) {
        // The same end as read_char's: a flag already set, or no more input.
        if (in.eof || in.fail || in.bad) {
            in.fail = true;
            return;
        }
        if (in.next == in.limit && !fill_input(in)) {
            in.eof = true;
            in.fail = true;
            return;
        }
        scan_buffer_in_state(run, in);
    }
}

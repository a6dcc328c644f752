/*
 * Converts one open input with the converter picked by clean mode first, then by scan kind.
 */
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/run_state.h"

bool
convert_open_file(RunState& run, DosHost& host, TextInput& in, ScanKind scan)
{
    in.base_lanes_only = run.base_lanes_only;
    begin_output(run, host);
    if (run.options.clean_mode)
        convert_clean_stream(run, host, in, scan);
    else if (scan == ScanKind::by_char)
        convert_stream_by_char(run, in);
    else
        convert_stream(run, in);
    flush_pending_line(run);
    flush_output(run.output_file);
    // Read after both flushes, so that a write error they set still counts.
    return in.eof && !in.bad && !run.output_file.bad;
}

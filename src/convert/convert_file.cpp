#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/run_state.h"

bool
convert_open_file(DosHost& host, TextInput& in, ScanKind scan)
{
    begin_output(host);
    if (run_options.clean_mode)
        convert_clean_stream(host, in, scan);
    else if (scan == ScanKind::by_char)
        convert_stream_by_char(in);
    else
        convert_stream(in);
    flush_pending_line();
    flush_output(output_file);
    return in.eof && !in.bad && !output_file.bad;
}

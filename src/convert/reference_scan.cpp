// The conversion one read_char and one emit_char at a time: the reference
// that convert_stream must agree with byte for byte.
#include "tag_steps.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/records.h"
#include "untag/text_stream.h"

namespace {

void
sort_char(RunState& run, TextInput& in, unsigned char ch)
{
    switch (ch) {
    case '&':
        read_entity(run, in);
        break;
    case '<':
        tag_step_by_char(run, in);
        break;
    case kLf:
        if (!run.markup.in_table)
            emit_char(run, ch);
        break;
    default:
        emit_char(run, ch);
        break;
    }
}

}  // namespace

void
convert_stream_by_char(RunState& run, TextInput& in)
{
    unsigned char ch = 0;
    while (read_char(in, ch))
        sort_char(run, in, ch);
}

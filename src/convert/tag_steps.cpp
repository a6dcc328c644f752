#include "tag_steps.h"

#include "untag/ascii.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/tag_table.h"

namespace {

// dispatch_tag on a tag whose lookup text, not lower-cased, lies in the
// buffer at `lookup`, `length` characters counted as kCountedText says,
// one at least (lookup[1] is then the '>' at the latest).  Only the rows
// that its first two letters and its length leave can take it; they are
// tried in the table's order.
void
act_on_tag(RunState& run, const unsigned char* lookup, unsigned length, int16_t closing)
{
    run.markup.closing_tag = closing;
    uint32_t rows = kRowsByFirstLetter[lookup[0]] & kRowsBySecondLetter[lookup[1]] & kRowsByLength[length];
    for (; rows != 0; rows &= rows - 1) {
        const TagEntry& row = kTagTable[__builtin_ctz(rows)];
        if (row_takes(row, lookup, length, 2)) {
            run_tag_row(run, row);
            return;
        }
    }
}

// emit_link on the lower-cased tag text.
void
link_from_buffer(RunState& run, const unsigned char* text, size_t size)
{
    char tag_buffer[kTagBufferSize];
    for (size_t i = 0; i < size; ++i)
        tag_buffer[i] = static_cast<char>(lower_ascii(text[i]));
    tag_buffer[size] = 0;
    emit_link(run, tag_buffer);
}

}  // namespace

void
tag_step_by_char(RunState& run, TextInput& in)
{
    // A tag cut off by the end of the input is no tag: it acts on nothing.
    char tag_buffer[kTagBufferSize];
    if (read_tag(run, in, tag_buffer)) {
        dispatch_tag(run, tag_buffer);
        emit_link(run, tag_buffer);
    }
}

void
full_tag_from_buffer(RunState& run, const unsigned char* text, size_t taken)
{
    if (run.markup.literal_mode) {
        emit_char(run, '<');
        emit_span(run, text, taken);
    }
    // The tag text is the characters before the '>' or the lost 256th; the
    // lookup text ends at the first NUL.  With an empty text, text[0] is
    // the '>'.
    size_t size = taken - 1;
    int16_t closing = text[0] == '/' ? 1 : 0;
    uint32_t ends = BaseLanes::equal_mask(text, 0) | (1u << (size < kCountedText ? size : kCountedText));
    unsigned length = static_cast<unsigned>(__builtin_ctz(ends >> closing));
    const auto& acting = kActingLengths[run.options.keep_urls != 0][closing];
    if (((acting[text[closing]] >> length) & 1) != 0)
        act_on_tag(run, text + closing, length, closing);
    else
        run.markup.closing_tag = closing;
    if (run.markup.in_anchor && run.options.keep_urls)
        link_from_buffer(run, text, size);
}

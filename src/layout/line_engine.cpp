// The layout's line engine: the breaks owed between blocks, paid before
// the next text, with the indent of the present box and a list item's
// marker.
#include <algorithm>

#include "layout/layout_parts.h"
#include "untag/run_state.h"

namespace {

void
write_blanks(CleanLayout& l, int16_t count)
{
    for (int16_t i = 0; i < count; ++i)
        emit_char(l.run, ' ');
}

// Pays the line breaks owed and begins the line, so that text can follow:
// no file begins with an empty line, and no two empty lines follow each
// other.
void
pay_owed_breaks(CleanLayout& l)
{
    if (l.wrote_text && l.owed != Break::none) {
        if (!l.at_line_start) {
            emit_char(l.run, kLf);
            l.at_line_start = true;
            l.last_line_empty = false;
        }
        if (l.owed == Break::paragraph && !l.last_line_empty) {
            emit_char(l.run, kLf);
            l.last_line_empty = true;
        }
    }
    l.owed = Break::none;
    if (l.at_line_start) {
        write_line_indent(l.run, l.marker_size > 0 ? l.marker_at : l.run.line_writer.indent);
        if (l.marker_size > 0) {
            emit_line_text(l.run, reinterpret_cast<const unsigned char*>(l.marker), l.marker_size);
            l.marker_size = 0;
        }
        l.owe_blank = false;
        l.hard_blanks = 0;
    } else if (l.owe_blank || l.hard_blanks > 0) {
        write_blanks(l, static_cast<int16_t>(std::min<size_t>(l.hard_blanks + l.owe_blank, kMaxPendingLine)));
    }
    l.owe_blank = false;
    l.hard_blanks = 0;
    l.at_line_start = false;
    l.last_line_empty = false;
    l.wrote_text = true;
    l.cell_is_empty = false;
}

}  // namespace

void
owe_line_end(CleanLayout& l)
{
    Break wanted = l.owed == Break::none && !l.at_line_start ? Break::line : Break::paragraph;
    // A pre in a cell of a data table keeps its line ends.
    if (l.flat_cell && l.preformatted > 0) {
        l.flat_cell = false;
        owe_break(l, wanted);
        l.flat_cell = true;
        return;
    }
    owe_break(l, wanted);
}

void
write_owed_blanks(CleanLayout& l, const unsigned char* next, size_t size)
{
    size_t count = l.hard_blanks + (l.owe_blank ? 1 : 0);
    l.hard_blanks = 0;
    l.owe_blank = false;
    size_t max = static_cast<size_t>(effective_line_length(l.run));
    size_t column = static_cast<size_t>(l.run.line_writer.column);
    if (max != 0 && count > 1 && l.run.line_writer.column > l.run.line_writer.indent) {
        size_t word = 0;
        while (word < size && next[word] != ' ')
            ++word;
        if (column + count + word > max) {
            break_pending_line(l.run);
            return;
        }
    }
    for (size_t i = 0; i < count; ++i)
        emit_char(l.run, ' ');
}

void
begin_line_text(CleanLayout& l)
{
    if (l.owed_delimiters > 0)
        l.owe_blank = false;
    pay_owed_breaks(l);
    const unsigned char delimiter = l.run.options.table_delimiter;
    for (; l.owed_delimiters > 0; --l.owed_delimiters)
        emit_line_text(l.run, &delimiter, 1);
}

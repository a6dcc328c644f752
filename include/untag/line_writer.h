// The line writer: every output character passes through emit_char.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "untag/records.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

// The line length the writer wraps at: 0 for none.  A negative length
// turns wrapping off, one above 254 wraps at 254.
inline int16_t
effective_line_length()
{
    int16_t max = run_options.max_line_length;
    if (max <= 0)
        return 0;
    return max > kMaxPendingLine ? kMaxPendingLine : max;
}

void emit_char(unsigned char ch);
// emit_char of a newline while wrapping is on: the pending line is written
// with its line end.
void end_line();
// The same as emit_char for each byte of the span, in bulk.
void emit_span(const unsigned char* text, size_t size);
// Places a span that holds no newline into the pending line, a line at a
// time, while wrapping is on.
void place_line_text(const unsigned char* text, size_t size);
// Breaks the pending line here, as a wrap breaks it, while wrapping is on.
void break_pending_line();

// Copies `size` bytes; short copies, the commonest, in a few loads and
// stores of fixed size, which may overlap, and never past either end.
inline void
copy_bytes(unsigned char* to, const unsigned char* from, size_t size)
{
    if (size > 16) {
        std::memcpy(to, from, size);
    } else if (size >= 8) {
        std::memcpy(to, from, 8);
        std::memcpy(to + size - 8, from + size - 8, 8);
    } else if (size >= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size > 0) {
        to[0] = from[0];
        to[size / 2] = from[size / 2];
        to[size - 1] = from[size - 1];
    }
}

// The same as emit_span for a span that holds no newline.
inline void
emit_line_text(const unsigned char* text, size_t size)
{
    if (effective_line_length() != 0) {
        place_line_text(text, size);
        return;
    }
    TextOutput& out = output_file;
    if (size > TextOutput::kBufferSize - out.used) [[unlikely]] {
        write_output(out, text, size);
        return;
    }
    copy_bytes(out.buffer + out.used, text, size);
    out.used += size;
}

// Places a span of at most TextOutput::kShortWrite characters that holds no
// newline, read from an input buffer, at `column` of the pending line while
// wrapping at `max`, and returns the column after it: for a loop that keeps
// the column in a register and line_writer.column out of date meanwhile.
inline size_t
place_short_span(size_t column, size_t max, const unsigned char* text, size_t size)
{
    LineWriter& w = line_writer;
    // The whole span fits, and so does a copy of the fixed size.
    if (size <= max - column && column + TextOutput::kShortWrite <= sizeof w.pending_line) {
        std::memcpy(w.pending_line + column, text, TextOutput::kShortWrite);
        return column + size;
    }
    w.column = static_cast<int16_t>(column);
    place_line_text(text, size);
    return static_cast<size_t>(w.column);
}

void begin_output(DosHost& console);
void flush_pending_line();

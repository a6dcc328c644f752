// The line writer: every output character passes through emit_char.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "untag/records.h"
#include "untag/text_stream.h"

constexpr int16_t kMaxPendingLine = 254;

struct LineWriter {
    // Sized for the longest line plus one byte; `column` is the length,
    // so a NUL byte is kept like any other.
    char pending_line[kMaxPendingLine + 1] = {};
    int16_t column = 0;
};

extern LineWriter line_writer;

// The one output file stream of the run.
extern TextOutput output_file;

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

// place_line_text for a span of at most TextOutput::kShortWrite characters
// read from an input buffer.
inline void
place_short_line_text(const unsigned char* text, size_t size)
{
    LineWriter& w = line_writer;
    // The whole span fits, and so does a copy of the fixed size.
    if (size <= static_cast<size_t>(effective_line_length() - w.column) &&
        w.column + TextOutput::kShortWrite <= sizeof w.pending_line) {
        std::memcpy(w.pending_line + w.column, text, TextOutput::kShortWrite);
        w.column = static_cast<int16_t>(w.column + size);
        return;
    }
    place_line_text(text, size);
}

// emit_span while wrapping is off, for a span of at most
// TextOutput::kShortWrite characters read from an input buffer; bit i of
// `line_ends` is set when text[i] is an LF, the bits from `size` up clear.
inline void
emit_short_span(const unsigned char* text, size_t size, uint64_t line_ends)
{
    TextOutput& out = output_file;
    set_output_place(out, put_short_span(out, output_place(out), text, size, line_ends));
}

void begin_output();
void flush_pending_line();

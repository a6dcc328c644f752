// The line writer: every output character passes through emit_char.
#pragma once

#include <cstddef>
#include <cstdint>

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
int16_t effective_line_length();

void emit_char(unsigned char ch);
// The same as emit_char for each byte of the span, in bulk.
void emit_span(const unsigned char* text, size_t size);
// Places a span that holds no newline into the pending line, a line at a
// time; for emit_line_text.
void place_line_text(const unsigned char* text, size_t size);
// place_line_text for a span of at most TextOutput::kShortWrite characters
// read from an input buffer.
void place_short_line_text(const unsigned char* text, size_t size);

// emit_span while wrapping is off, for a span of at most
// TextOutput::kShortWrite characters read from an input buffer.
inline void
emit_short_span(const unsigned char* text, size_t size)
{
    write_output_short(output_file, text, size);
}

void begin_output();
void flush_pending_line();

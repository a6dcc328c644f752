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

// emit_span for a span of the input buffer that holds no newline; up to
// TextInput::kReadSlack bytes after it may be loaded.
inline void
emit_line_text(const unsigned char* text, size_t size)
{
    if (run_options.max_line_length <= 0)
        write_output_padded(output_file, text, size);
    else
        place_line_text(text, size);
}

// emit_char of a newline.
inline void
emit_newline()
{
    if (run_options.max_line_length <= 0)
        write_output_newline(output_file);
    else
        emit_char(kLf);
}

void begin_output();
void flush_pending_line();

// The line writer: every character of the text passes through it, and it
// alone puts text into the output buffer.  Its paths: a character
// (emit_char), a span (emit_span, emit_line_text), and the short spans of a
// loop that keeps its place in a register (ShortSpans).  While wrapping is
// on each goes into the pending line, whole lines into the buffer.
#pragma once

#include <algorithm>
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

// The most blanks a line can begin with: half the line while wrapping, so
// that a break past them always leaves room for text.
inline int16_t
line_indent_limit()
{
    int16_t max = effective_line_length();
    return max == 0 ? kMaxPendingLine : static_cast<int16_t>(max / 2);
}

// The indent of the lines from here on: the blanks that a line carried
// over by a break begins with, and which a break never falls into.  At
// most line_indent_limit(); 0 at the start of each file.
inline void
set_line_indent(int16_t indent)
{
    line_writer.indent = std::clamp<int16_t>(indent, 0, line_indent_limit());
}

// Begins a line with `indent` blanks, as many as set_line_indent would
// keep: the indent, or where the first line of a list item starts its
// marker.
inline void
write_line_indent(int16_t indent)
{
    int16_t count = std::clamp<int16_t>(indent, 0, line_indent_limit());
    for (int16_t i = 0; i < count; ++i)
        emit_char(' ');
}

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

// The line writer for a loop that writes many short spans of an input
// buffer: each span at most TextOutput::kShortWrite characters, copied in
// fixed-size pieces, so the kShortWrite bytes after it must be readable (an
// input buffer's slack after its characters).  While wrapping is off the
// spans go straight into the output buffer, each LF as CR LF; while it is
// on, into the pending line, and they hold no LF.  The place in the buffer
// or the column lives in the object, out of the writer's records: after a
// store into either buffer the compiler would reload any global it reads.
// `park` gives it back before anything else writes, `resume` takes it
// again.
template <bool kWrapping>
struct ShortSpans;

template <>
struct ShortSpans<false> {
    unsigned char* place = output_file.buffer + output_file.used;

    // Bit i of `line_ends` is set when text[i] is an LF; the bits from
    // `size` up are clear.
    void put(const unsigned char* text, size_t size, uint64_t line_ends)
    {
        constexpr size_t kCopy = TextOutput::kShortWrite;
        // Room for every character to be an LF.
        if (place > output_file.buffer + (TextOutput::kBufferSize - 2 * kCopy)) [[unlikely]] {
            park();
            pass_output_on(output_file);
            resume();
        }
        size_t done = 0;
        while (line_ends != 0) {
            size_t lf = static_cast<size_t>(__builtin_ctzll(line_ends));
            std::memcpy(place, text + done, kCopy);
            place += lf - done;
            place[0] = kCr;
            place[1] = kLf;
            place += 2;
            done = lf + 1;
            line_ends &= line_ends - 1;
        }
        std::memcpy(place, text + done, kCopy);
        place += size - done;
    }
    void park() { output_file.used = static_cast<size_t>(place - output_file.buffer); }
    void resume() { place = output_file.buffer + output_file.used; }
};

template <>
struct ShortSpans<true> {
    size_t column = static_cast<size_t>(line_writer.column);
    size_t max = static_cast<size_t>(effective_line_length());

    void put(const unsigned char* text, size_t size, uint64_t)
    {
        LineWriter& w = line_writer;
        // The whole span fits, and so does a copy of the fixed size.
        if (size <= max - column && column + TextOutput::kShortWrite <= sizeof w.pending_line) {
            std::memcpy(w.pending_line + column, text, TextOutput::kShortWrite);
            column += size;
            return;
        }
        park();
        place_line_text(text, size);
        resume();
    }
    void park() { line_writer.column = static_cast<int16_t>(column); }
    void resume() { column = static_cast<size_t>(line_writer.column); }
};

void begin_output(DosHost& console);
void flush_pending_line();

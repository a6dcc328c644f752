#include "untag/line_writer.h"

#include <cstring>

#include "untag/platform.h"
#include "untag/records.h"

namespace {

static_assert(TextOutput::kBufferSize > kMaxPendingLine, "a line and its LF fit the output buffer");

// One character straight into the output buffer, an LF as CR LF.
inline void
write_char(unsigned char ch)
{
    TextOutput& out = output_file;
    if (out.used > TextOutput::kBufferSize - 2)
        pass_output_on(out);
    if (ch == kLf)
        out.buffer[out.used++] = kCr;
    out.buffer[out.used++] = ch;
}

// Writes the first `size` characters of the pending line and a newline; the
// pending line never holds a newline.  The copies of 64 bytes reach at most
// 63 bytes past the line, within the pending line and within the room after
// the output buffer.
void
write_line(size_t size)
{
    TextOutput& out = output_file;
    if (TextOutput::kBufferSize - out.used < size + 2)
        pass_output_on(out);
    unsigned char* dest = out.buffer + out.used;
    for (size_t at = 0; at < size; at += 64)
        std::memcpy(dest + at, line_writer.pending_line + at, 64);
    dest[size] = kCr;
    dest[size + 1] = kLf;
    out.used += size + 2;
}

// Begins a line carried over by a break with the writer's indentation.
size_t
indent_carried_line()
{
    LineWriter& w = line_writer;
    size_t indent = static_cast<size_t>(w.indent);
    std::memset(w.pending_line, ' ', indent);
    return indent;
}

// Writes a full line that holds no break point whole, with the warning,
// and begins the next one.
void
cut_full_line()
{
    LineWriter& w = line_writer;
    console_write(*w.console, "Exceedingly long line encountered\n");
    write_line(static_cast<size_t>(w.column));
    w.column = static_cast<int16_t>(indent_carried_line());
}

// Where the line broken at the blank `at` ends: with LineBreaks::between_words
// the blanks before the break go too.
size_t
end_before_break(const char* line, size_t at, size_t first)
{
    if (line_writer.breaks != LineBreaks::between_words)
        return at;
    while (at > first && (line[at - 1] == ' ' || line[at - 1] == kTab))
        --at;
    return at;
}

// The last blank of `line` from `first` on that the line can be broken
// at, or `length`: with LineBreaks::between_words, one with a word before it.
size_t
find_break(const char* line, size_t first, size_t length, char blank)
{
    for (size_t i = length; i-- > first;) {
        if (line[i] == blank &&
            (line_writer.breaks != LineBreaks::between_words || end_before_break(line, i, first) > first))
            return i;
    }
    return length;
}

// Breaks a full line before `ch` is appended: at its last space, failing that
// at its last TAB, failing that anywhere, with the warning.  A break never
// falls into the line's indentation.
void
break_full_line()
{
    LineWriter& w = line_writer;
    char* line = w.pending_line;
    size_t length = static_cast<size_t>(w.column);
    size_t first = static_cast<size_t>(w.indent);
    size_t at = find_break(line, first, length, ' ');
    if (at == length)
        at = find_break(line, first, length, kTab);
    if (at == length) {
        cut_full_line();
        return;
    }
    write_line(end_before_break(line, at, first));
    size_t from = at + 1;
    if (w.breaks == LineBreaks::between_words) {
        while (from < length && (line[from] == ' ' || line[from] == kTab))
            ++from;
    }
    // The carried-over text is shorter than the line; it moves within the
    // pending line, so a break needs no scratch space.
    size_t carried = length - from;
    if (w.indent == 0) {
        std::memmove(line, line + from, carried);
        w.column = static_cast<int16_t>(carried);
        return;
    }
    char rest[kPendingLineSize];
    std::memcpy(rest, line + from, carried);
    // The break is past the indentation, so the two fit the line.
    size_t indent = indent_carried_line();
    std::memcpy(line + indent, rest, carried);
    w.column = static_cast<int16_t>(indent + carried);
}

inline void
emit_wrapped(unsigned char ch, int16_t max)
{
    LineWriter& w = line_writer;
    if (w.column < max && ch != kLf) {
        w.pending_line[w.column++] = static_cast<char>(ch);
        return;
    }
    if (ch == kLf) {
        end_line();
        return;
    }
    if (w.breaks == LineBreaks::at_length) [[unlikely]] {
        cut_full_line();
        w.pending_line[w.column++] = static_cast<char>(ch);
        return;
    }
    // A full line followed by a blank ends without it.
    if (ch == ' ' || ch == kTab) {
        break_pending_line();
        return;
    }
    break_full_line();
    w.pending_line[w.column++] = static_cast<char>(ch);
}

}  // namespace

void
emit_char(unsigned char ch)
{
    int16_t max = effective_line_length();
    if (max == 0) {
        write_char(ch);
        return;
    }
    emit_wrapped(ch, max);
}

void
emit_span(const unsigned char* text, size_t size)
{
    if (effective_line_length() == 0) {
        write_output(output_file, text, size);
        return;
    }
    const unsigned char* end = text + size;
    while (text < end) {
        const void* lf = std::memchr(text, kLf, static_cast<size_t>(end - text));
        const unsigned char* stop = lf != nullptr ? static_cast<const unsigned char*>(lf) : end;
        place_line_text(text, static_cast<size_t>(stop - text));
        if (stop == end)
            return;
        emit_wrapped(kLf, effective_line_length());
        text = stop + 1;
    }
}

void
place_line_text(const unsigned char* text, size_t size)
{
    int16_t max = effective_line_length();
    LineWriter& w = line_writer;
    for (;;) {
        size_t room = static_cast<size_t>(max - w.column);
        if (size <= room) {
            std::memcpy(w.pending_line + w.column, text, size);
            w.column = static_cast<int16_t>(w.column + size);
            return;
        }
        // Fill the line, then let the next character break it.
        std::memcpy(w.pending_line + w.column, text, room);
        w.column = max;
        emit_wrapped(text[room], max);
        text += room + 1;
        size -= room + 1;
    }
}

void
break_pending_line()
{
    LineWriter& w = line_writer;
    size_t first = static_cast<size_t>(w.indent);
    write_line(end_before_break(w.pending_line, static_cast<size_t>(w.column), first));
    w.column = static_cast<int16_t>(indent_carried_line());
}

void
end_line()
{
    write_line(static_cast<size_t>(line_writer.column));
    line_writer.column = 0;
}

void
begin_output(DosHost& console)
{
    LineWriter& w = line_writer;
    w.column = 0;
    w.indent = 0;
    w.breaks = LineBreaks::at_blank;
    w.console = &console;
}

void
flush_pending_line()
{
    LineWriter& w = line_writer;
    if (w.column > 0)
        write_output(output_file, reinterpret_cast<const unsigned char*>(w.pending_line),
                     static_cast<size_t>(w.column));
    w.column = 0;
}

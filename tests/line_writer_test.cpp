// The line writer: wrapping at the maximum line length, the break points,
// the long-line warning, and the bulk path against the per-character one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "fake_host.h"
#include "untag/line_writer.h"
#include "untag/platform.h"
#include "untag/records.h"

namespace {

// Feeds text to the line writer and checks the bytes that reach a fake file, the console text the
// host collects and what is left in the pending line. The writer, its options and the output file
// are global, so a run keeps one order: reset the state, set the maximum, start the file, emit,
// then finish the file, which flushes it and reads the bytes back. A table pins the wrapping
// rules, further tests cover the limit of 254 and the ends of files, and the last one compares
// emit_span with emit_char on random text.
const std::string kWarning = "Exceedingly long line encountered\n";

// Where the written text goes; the console stays the real one.
FakeHost&
file_host()
{
    // The tests here share this one host, so its console text adds up until capture() clears it.
    static FakeHost host;
    return host;
}

void
start_file()
{
    // An ASSERT that ends a test early, as in PendingLineNeverExceeds254, skips finish_file(), so
    // the output may still be open here.
    close_output(output_file);
    open_fake_output(file_host(), output_file);
    begin_output(file_host());
}

std::string
finish_file()
{
    // The flush has to come before the close: it is what moves the text still in the pending line
    // to the file.
    flush_pending_line();
    close_output(output_file);
    return file_host().bytes_of("out.txt");
}

std::string
pending()
{
    // The length comes from `column`, so NULs in the line are kept and no terminator is needed.
    return std::string(line_writer.pending_line, static_cast<size_t>(line_writer.column));
}

std::string
write_through(int16_t max, const std::string& text)
{
    reset_run_state();
    run_options.max_line_length = max;
    start_file();
    // Unsigned, so that bytes from 128 up are passed as 128 to 255 and not as negative values.
    for (unsigned char ch : text)
        emit_char(ch);
    return finish_file();
}

// What a conversion writes to the file and to the console.
struct Written {
    std::string file;
    std::string console;
    std::string pending;  // the pending line before the last flush
};

// `spans` empty: one emit_char per byte; otherwise emit_span over pieces of
// these sizes (the last piece takes the rest).
Written
capture(int16_t max, const std::string& text, const std::vector<size_t>& spans = {})
{
    reset_run_state();
    run_options.max_line_length = max;
    start_file();
    file_host().out.clear();
    if (spans.empty()) {
        for (unsigned char ch : text)
            emit_char(ch);
    } else {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
        size_t left = text.size();
        for (size_t i = 0; i < spans.size(); ++i) {
            // A size beyond the text is cut to what is left, and the last piece takes the rest
            // even if its own size is smaller: 10 bytes with sizes 4 and 3 go out as 4 and 6.
            size_t size = i + 1 == spans.size() || spans[i] > left ? left : spans[i];
            emit_span(p, size);
            p += size;
            left -= size;
        }
    }
    Written w;
    // The console and the pending line are read before finish_file(), whose flush empties the
    // line.
    w.console = file_host().out;
    w.pending = pending();
    w.file = finish_file();
    return w;
}

std::string
crlf(const std::string& text)
{
    std::string result;
    for (char ch : text) {
        // A '\n' gets its '\r' even where one stands before it already: "\r\n" becomes "\r\r\n".
        if (ch == '\n')
            result += '\r';
        result += ch;
    }
    return result;
}

TEST(LineWriter, WorkedExample)
{
    // "hello worl" fills the ten columns, so the 'd' forces a break at the space, which is
    // dropped, and "world" starts the next line. The 'n' of "again" does the same to "world agai".
    EXPECT_EQ(write_through(10, "hello world again"), "hello\r\nworld\r\nagain");
}

struct WrapCase {
    const char* what;
    int16_t max;
    std::string text;
    std::string file;     // before the final flush
    std::string pending;  // what the final flush adds
    int warnings;
};

// A line is broken when a further character meets a full line, not when it fills up. At 6, "ab
// cd" is full and the 'e' breaks it at the second space, so the first stays at the end of the
// written line. Texts with a NUL give their length, as a plain literal would end there.
const WrapCase kWrapCases[] = {
    {"full line then space", 5, "abcde fgh", "abcde\r\n", "fgh", 0},
    {"full line then TAB", 5, "abcde\tfgh", "abcde\r\n", "fgh", 0},
    {"full line then newline: one line end", 5, "abcde\nfgh", "abcde\r\n", "fgh", 0},
    {"break at the second of two spaces", 6, "ab  cdefg", "ab \r\n", "cdefg", 0},
    {"only blanks are TABs: break at the last", 5, "a\tb\tcd", "a\tb\r\n", "cd", 0},
    {"a space wins over a later TAB", 6, "a b\tcde", "a\r\n", "b\tcde", 0},
    {"only blank is the first character", 5, " abcde", "\r\n", "abcde", 0},
    {"space last in a full line", 5, "abcd e", "abcd\r\n", "e", 0},
    {"21 non-blanks at 10", 10, "abcdefghijklmnopqrstu", "abcdefghij\r\nklmnopqrst\r\n", "u", 2},
    {"consecutive newlines", 10, "a\n\n\nb", "a\r\n\r\n\r\n", "b", 0},
    {"newline on an empty line", 10, "\n", "\r\n", "", 0},
    {"newline ends a short line", 10, "ab\ncd\n", "ab\r\ncd\r\n", "", 0},
    {"CR is an ordinary character", 3, "a\rb c", "a\rb\r\n", "c", 0},
    {"bytes from 128 count like any other", 3, "\xe4\xf6\xfc\xdf", "\xe4\xf6\xfc\r\n", "\xdf", 1},
    {"NUL kept and counted", 5, std::string("\0\0 \0bc", 6), std::string("\0\0\r\n", 4), std::string("\0bc", 3), 0},
    {"no blank before a NUL", 2, std::string("a\0b", 3), std::string("a\0\r\n", 4), "b", 1},
    {"max 1", 1, "ab c", "a\r\nb\r\n", "c", 1},
    {"negative: no wrapping", -10, "hello world\nagain", "hello world\r\n", "again", 0},
    {"off: every byte straight through", 0, std::string("a\0\r\n\x1a\xff", 6), std::string("a\0\r\r\n\x1a\xff", 7), "",
     0},
};

TEST(LineWriter, WrappingCases)
{
    for (const WrapCase& c : kWrapCases) {
        SCOPED_TRACE(c.what);
        Written w = capture(c.max, c.text);
        EXPECT_EQ(w.file, c.file + c.pending);
        // With a maximum of 0 or below no text is held back, so a `pending` text in the table is
        // then already in the file before the flush.
        EXPECT_EQ(w.pending, run_options.max_line_length > 0 ? c.pending : "");
        std::string warnings;
        for (int i = 0; i < c.warnings; ++i)
            warnings += kWarning;
        EXPECT_EQ(w.console, warnings);
    }
}

TEST(LineWriter, WrappingOffWritesEveryByteAndFlushAddsNothing)
{
    std::string all;
    for (int ch = 0; ch < 256; ++ch)
        all.push_back(static_cast<char>(ch));
    // Each byte value twice: 512 bytes with two newlines come out as 514.
    Written w = capture(0, all + all);
    EXPECT_EQ(w.file, crlf(all + all));
    EXPECT_EQ(w.console, "");
    EXPECT_EQ(line_writer.column, 0);
}

TEST(LineWriter, WrapsAt254AndAboveAt254)
{
    const std::string line(254, 'a');
    // The writer holds at most 254 characters in a line, so the larger maxima must give the same
    // results as 254 itself.
    for (int16_t max : {int16_t{254}, int16_t{255}, int16_t{300}, int16_t{32767}}) {
        SCOPED_TRACE("max " + std::to_string(max));
        // Fills the line exactly: a blank ends it, a non-blank is cut with the warning.
        Written w = capture(max, line + " b");
        EXPECT_EQ(w.file, line + "\r\nb");
        EXPECT_EQ(w.console, "");
        w = capture(max, line + "bc");
        EXPECT_EQ(w.file, line + "\r\nbc");
        EXPECT_EQ(w.console, kWarning);
        // The 'x', the blank and 252 letters fill the line, so the 'b' breaks it at the blank. The
        // text moved down is then 253 long and needs no cut.
        w = capture(max, "x " + std::string(252, 'a') + "b");
        EXPECT_EQ(w.file, "x\r\n" + std::string(252, 'a') + "b");
        EXPECT_EQ(w.console, "");
    }
}

TEST(LineWriter, PendingLineNeverExceeds254)
{
    std::mt19937 random(254);
    for (int16_t max : {int16_t{254}, int16_t{1000}}) {
        reset_run_state();
        run_options.max_line_length = max;
        start_file();
        for (int i = 0; i < 20000; ++i) {
            // Only 4 picks in 400 give a blank or a newline, so runs of more than 254 letters come
            // up and have to be cut at the limit.
            unsigned pick = random() % 400;
            emit_char(pick == 0 ? '\n' : pick < 3 ? ' ' : pick == 3 ? '\t' : 'a' + pick % 26);
            ASSERT_LE(line_writer.column, 254);
            ASSERT_GE(line_writer.column, 0);
        }
        std::string file = finish_file();
        // No '\r' is emitted above, so each "\r\n" found is a line end. Text after the last one is
        // not measured.
        size_t start = 0;
        size_t longest = 0;
        for (size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
            longest = std::max(longest, end - start);
        // Equal, not just at most: a writer that broke its lines too early would fail here.
        EXPECT_EQ(longest, 254u);
    }
}

TEST(LineWriter, EndOfFileWithTextPending)
{
    reset_run_state();
    run_options.max_line_length = 10;
    start_file();
    for (unsigned char ch : std::string("hello wor"))
        emit_char(ch);
    EXPECT_EQ(pending(), "hello wor");
    EXPECT_EQ(finish_file(), "hello wor");
    EXPECT_EQ(line_writer.column, 0);

    // The next file of the run starts with an empty pending line.
    start_file();
    // There is no reset_run_state() between the two files, so anything left over from the first
    // would show. "xy zzzzzzz" fills the ten columns and the next 'z' breaks at the space.
    for (unsigned char ch : std::string("xy zzzzzzzzz"))
        emit_char(ch);
    EXPECT_EQ(finish_file(), "xy\r\nzzzzzzzzz");
}

TEST(LineWriter, FlushWithNothingPendingWritesNothing)
{
    EXPECT_EQ(write_through(10, ""), "");
    // The newline has already written the line, so the flush must not add a second line end.
    EXPECT_EQ(write_through(10, "abc\n"), "abc\r\n");
}

// Texts in which blanks are rare, common or absent, so that breaks at
// spaces, at TABs and without a blank all come up, with NULs and CRs.
std::string
random_text(std::mt19937& random, size_t size, unsigned blank_per_mille)
{
    std::string text;
    for (size_t i = 0; i < size; ++i) {
        unsigned pick = random() % 1000;
        // With 150 per mille, picks 0 to 149 give a blank, 150 to 159 an odd byte and the rest a
        // letter. Half of the blanks are spaces.
        if (pick < blank_per_mille) {
            const char blanks[] = {' ', ' ', '\t', '\n'};
            text += blanks[random() % 4];
        } else if (pick < blank_per_mille + 10) {
            const char odd[] = {'\0', '\r', '\x1a', '\xff'};
            text += odd[random() % 4];
        } else {
            text += static_cast<char>('a' + random() % 26);
        }
    }
    return text;
}

TEST(LineWriter, SpanWritesWhatCharacterByCharacterWrites)
{
    std::vector<int16_t> maxima;
    for (int16_t max = 0; max <= 12; ++max)
        maxima.push_back(max);
    // Besides the short lines, this takes in the limit of 254, a maximum above it and a negative
    // one, which turns wrapping off as 0 does.
    for (int16_t max : {72, 254, 300, -3})
        maxima.push_back(max);

    std::mt19937 random(2024);
    for (int16_t max : maxima) {
        for (int round = 0; round < 24; ++round) {
            // Four densities of blanks meet three ways of cutting, so the first 12 rounds try each
            // pair once on texts of up to 59 bytes, and the next 12 on texts of up to 899.
            unsigned blanks = (round % 4 == 0) ? 0 : (round % 4 == 1) ? 20 : (round % 4 == 2) ? 150 : 400;
            size_t size = random() % (round < 12 ? 60 : 900);
            std::string text = random_text(random, size, blanks);
            std::vector<size_t> spans;
            if (round % 3 == 0) {
                spans.push_back(text.size());  // all in one span
            } else {
                // Sizes are drawn until their sum passes the text, with empty pieces among them.
                // Because of the <=, an empty text still gets a piece; with no spans at all,
                // capture() would take the emit_char path and compare it with itself.
                for (size_t total = 0; total <= text.size(); total += spans.back())
                    spans.push_back(random() % (round % 3 == 1 ? 4 : 300));
            }
            SCOPED_TRACE("max " + std::to_string(max) + ", round " + std::to_string(round));
            Written by_char = capture(max, text);
            Written by_span = capture(max, text, spans);
            ASSERT_EQ(by_span.file, by_char.file);
            ASSERT_EQ(by_span.console, by_char.console);
            ASSERT_EQ(by_span.pending, by_char.pending);
        }
    }
}

// The short spans of a scan loop: at most TextOutput::kShortWrite bytes
// each, with readable bytes after them; while wrapping, an LF goes through
// end_line between two spans, as the scan hands it on.
Written
capture_short_spans(int16_t max, const std::string& text, std::mt19937& random)
{
    reset_run_state();
    run_options.max_line_length = max;
    start_file();
    file_host().out.clear();
    std::string padded = text + std::string(TextOutput::kShortWrite, '\0');
    const unsigned char* p = reinterpret_cast<const unsigned char*>(padded.data());
    size_t at = 0;
    auto write = [&](auto& spans) {
        while (at < text.size()) {
            size_t size = std::min<size_t>(random() % (TextOutput::kShortWrite + 1), text.size() - at);
            uint64_t line_ends = 0;
            for (size_t i = 0; i < size; ++i) {
                if (text[at + i] == '\n') {
                    if (effective_line_length() != 0) {
                        size = i;
                        break;
                    }
                    line_ends |= uint64_t{1} << i;
                }
            }
            spans.put(p + at, size, line_ends);
            at += size;
            if (effective_line_length() != 0 && at < text.size() && text[at] == '\n') {
                spans.park();
                end_line();
                spans.resume();
                ++at;
            }
        }
        spans.park();
    };
    if (effective_line_length() != 0) {
        ShortSpans<true> spans;
        write(spans);
    } else {
        ShortSpans<false> spans;
        write(spans);
    }
    Written w;
    w.console = file_host().out;
    w.pending = pending();
    w.file = finish_file();
    return w;
}

TEST(LineWriter, ShortSpansWriteWhatCharacterByCharacterWrites)
{
    std::mt19937 random(36);
    for (int16_t max : {0, 1, 5, 12, 72, 254, -3}) {
        for (int round = 0; round < 12; ++round) {
            unsigned blanks = (round % 3 == 0) ? 0 : (round % 3 == 1) ? 20 : 300;
            // Past the output buffer in some rounds, so that spans meet its end.
            size_t size = random() % (round < 6 ? 300 : 3 * TextOutput::kBufferSize);
            std::string text = random_text(random, size, blanks);
            SCOPED_TRACE("max " + std::to_string(max) + ", round " + std::to_string(round));
            Written by_char = capture(max, text);
            Written by_spans = capture_short_spans(max, text, random);
            ASSERT_EQ(by_spans.file, by_char.file);
            ASSERT_EQ(by_spans.console, by_char.console);
            ASSERT_EQ(by_spans.pending, by_char.pending);
        }
    }
}

// Lines indented by set_line_indent, begun by write_line_indent.
struct IndentCase {
    const char* what;
    int16_t max;
    int16_t indent;
    std::string text;
    std::string file;
    int16_t kept;  // the indent the writer keeps
    int warnings;
};

const IndentCase kIndentCases[] = {
    {"carried lines begin with the indent", 12, 2, "abcde fghij klmno", "  abcde\r\n  fghij\r\n  klmno", 2, 0},
    {"a break never falls into the indent", 8, 3, "abcdefgh", "   abcde\r\n   fgh", 3, 1},
    {"an indent past half the line is held at half", 10, 8, "abcdefghij", "     abcde\r\n     fghij", 5, 1},
    {"a blank ends a full line, the next ones follow the indent", 9, 2, "abcdefg   hij", "  abcdefg\r\n    hij", 2, 0},
    {"an LF begins its line at the left", 20, 4, "ab\ncd", "    ab\r\ncd", 4, 0},
    {"a negative indent is none", 10, -4, "ab cd", "ab cd", 0, 0},
    {"no wrapping: the indent is written, nothing carried", 0, 6, "ab cd", "      ab cd", 6, 0},
};

TEST(LineWriter, IndentedLines)
{
    for (const IndentCase& c : kIndentCases) {
        SCOPED_TRACE(c.what);
        reset_run_state();
        run_options.max_line_length = c.max;
        start_file();
        file_host().out.clear();
        set_line_indent(c.indent);
        write_line_indent(c.indent);
        for (unsigned char ch : c.text)
            emit_char(ch);
        EXPECT_EQ(line_writer.indent, c.kept);
        std::string warnings;
        for (int i = 0; i < c.warnings; ++i)
            warnings += kWarning;
        EXPECT_EQ(file_host().out, warnings);
        EXPECT_EQ(finish_file(), c.file);
    }
}

TEST(LineWriter, EachFileBeginsUnindentedWithTheDefaultBreaks)
{
    reset_run_state();
    run_options.max_line_length = 10;
    start_file();
    set_line_indent(4);
    line_writer.breaks = LineBreaks::at_length;
    for (unsigned char ch : std::string("abc"))
        emit_char(ch);
    EXPECT_EQ(finish_file(), "abc");
    start_file();
    EXPECT_EQ(line_writer.indent, 0);
    EXPECT_EQ(line_writer.breaks, LineBreaks::at_blank);
    for (unsigned char ch : std::string("abcdef ghijk"))
        emit_char(ch);
    EXPECT_EQ(finish_file(), "abcdef\r\nghijk");
}

}  // namespace

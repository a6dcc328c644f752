// The shared records of a run: options, markup modes, the line writer's
// pending line.
#pragma once

#include <cstddef>
#include <cstdint>

struct DosHost;

struct RunOptions {
    int16_t keep_urls = 0;
    int16_t max_line_length = 0;  // 0: no wrapping
    unsigned char table_delimiter = ';';
    int16_t clean_mode = 0;    // read markup as HTML reads it, lay text out
    int16_t lf_line_ends = 0;  // the text's line ends are LF, not CR LF
    int16_t no_css = 0;        // the clean mode reads no style sheets
    int16_t quiet = 0;         // no "working..." and "Created ascii file" lines
    int16_t main_content = 0;  // the clean mode writes only the page's main content
    // --encoding=: the clean mode reads every page in this encoding (an
    // Encoding of src/encoding/encoding_tables.h) but for a byte-order mark;
    // -1 reads each in its own.
    int16_t page_encoding = -1;

    bool operator==(const RunOptions&) const = default;
};

struct MarkupState {
    int16_t closing_tag = 0;
    int16_t in_table = 0;
    int16_t in_anchor = 0;
    int16_t literal_mode = 0;

    bool operator==(const MarkupState&) const = default;
};

constexpr int16_t kMaxPendingLine = 254;

// The pending line is copied out 64 bytes at a time: its size is a
// multiple of 64 that holds the longest line plus one byte.
constexpr size_t kPendingLineSize = 256;
static_assert(kPendingLineSize % 64 == 0 && kPendingLineSize > kMaxPendingLine);

// Where a full line is broken: at its last blank (the default); at its last
// blank, with no line left empty, ending or beginning with a blank (the
// clean mode's text); or at the line length exactly, every character kept
// (the clean mode's preformatted text).
enum class LineBreaks : uint8_t { at_blank, between_words, at_length };

struct LineWriter {
    // `column` is the length, so a NUL byte is kept like any other.
    char pending_line[kPendingLineSize] = {};
    int16_t column = 0;
    // The blanks a line carried over by a break begins with, and which a
    // break never falls into: 0 but for the clean mode's indented boxes.
    // At most half the line while wrapping (set_line_indent).
    int16_t indent = 0;
    LineBreaks breaks = LineBreaks::at_blank;
    // Where the warnings of the present file go.
    DosHost* console = nullptr;
};

// The parts of the clean mode's layout, shared by its files: the line
// engine, the text-to-ASCII path, the boxes and the links.
#pragma once

#include <cstddef>
#include <cstdint>

#include "layout/clean_layout.h"
#include "untag/line_writer.h"

// The width of a rule without wrapping, and the most blanks a line is
// indented by (half the line length at most while wrapping).
inline constexpr int16_t kRuleWidth = 40;
inline constexpr int16_t kMaxIndent = 40;
inline constexpr int16_t kNestingIndent = 2;
// The most characters a cell of a data table holds with its blocks parted
// by blanks: about a line.
inline constexpr size_t kShortCell = 80;

// --- The line engine (line_engine.cpp) ----------------------------------------

// In a cell of a data table a break is one blank, and the delimiters owed
// stay.
inline void
owe_cell_blank(CleanLayout& l)
{
    if (!l.cell_is_empty && !l.at_line_start)
        l.owe_blank = true;
}

// A break in a cell of a data table: one blank, while the cell is short;
// a cell longer than a line holds text, not data, and the rest of it
// reads as its paragraphs.  Returns whether the break is owed as it is.
[[gnu::noinline]] inline bool
flat_cell_ends(CleanLayout& l)
{
    if (l.cell_bytes <= kShortCell) {
        owe_cell_blank(l);
        return false;
    }
    l.flat_cell = false;
    return true;
}

// Owes the break before the next text, the stronger one winning.
inline void
owe_break(CleanLayout& l, Break wanted)
{
    if (l.flat_cell && !flat_cell_ends(l)) [[unlikely]]
        return;
    if (wanted > l.owed)
        l.owed = wanted;
    l.owe_blank = false;
    l.hard_blanks = 0;
    l.owed_delimiters = 0;
}

// A <br>, or a line end in preformatted text: ends the line, or when the
// line is empty already, makes it an empty line.
void owe_line_end(CleanLayout& l);
// Begins the text of a line: the breaks owed, then the delimiters owed
// between table cells, which take the place of a blank.
void begin_line_text(CleanLayout& l);
// Writes the blanks owed before `next`, the text that follows them; where
// hard blanks and the first word of `next` do not fit the line, the line is
// broken instead, so that no line ends with blanks.
void write_owed_blanks(CleanLayout& l, const unsigned char* next, size_t size);

// Begins text, `next`.  The commonest case first: more text on a line that
// has some, with no break owed.
inline void
begin_text(CleanLayout& l, const unsigned char* next = nullptr, size_t size = 0)
{
    if (l.owed != Break::none || l.at_line_start || l.owed_delimiters > 0) [[unlikely]] {
        begin_line_text(l);
        return;
    }
    if (l.hard_blanks > 0) [[unlikely]] {
        write_owed_blanks(l, next, size);
    } else if (l.owe_blank) {
        const unsigned char blank = ' ';
        emit_line_text(l.run, &blank, 1);
        l.owe_blank = false;
    }
    l.cell_is_empty = false;
}

// Words, with single blanks between them and none at either end.
inline void
put_words(CleanLayout& l, const unsigned char* text, size_t size)
{
    begin_text(l, text, size);
    emit_line_text(l.run, text, size);
    l.cell_bytes += size;
}

// --- The text (text_to_ascii.cpp) ----------------------------------------------

// Text as it stands in the page, in ASCII.
void put_text(CleanLayout& l, const unsigned char* text, size_t size);

// --- Boxes (layout_boxes.cpp) --------------------------------------------------

bool in_list(const CleanLayout& l);

inline LayoutFrame*
innermost_frame(CleanLayout& l)
{
    if (l.frames_past_limit > 0 || l.frame_count == 0)
        return nullptr;
    return &l.frames[l.frame_count - 1];
}

inline bool
is_list(Action kind)
{
    return kind == Action::unordered_list || kind == Action::ordered_list;
}

inline int16_t
content_indent(const CleanLayout& l)
{
    return l.frame_count == 0 ? int16_t{0} : l.frames[l.frame_count - 1].indent;
}

void push_frame(CleanLayout& l, Action kind, int16_t indent);
// Closes the innermost open box of `kind`, and every box inside it.
void pop_frame(CleanLayout& l, Action kind);

// The start tags of the boxes' elements, as element_actions.cpp calls them.
void start_list(CleanLayout& l, const TagToken& tag);
void start_list_item(CleanLayout& l, const TagToken& tag);
void start_definition_list(CleanLayout& l, const TagToken& tag);
void start_definition_term(CleanLayout& l, const TagToken& tag);
void start_definition(CleanLayout& l, const TagToken& tag);
void start_quotation(CleanLayout& l, const TagToken& tag);
void write_rule(CleanLayout& l, const TagToken& tag);
void write_image(CleanLayout& l, const TagToken& tag);

// --- Tables (layout_tables.cpp) -----------------------------------------------

// The start and end tags of a table's parts, as element_actions.cpp calls
// them.
void start_table(CleanLayout& l, const TagToken& tag);
bool end_table(CleanLayout& l, const TagToken& tag);
void start_row_group(CleanLayout& l, const TagToken& tag);
bool end_row_group(CleanLayout& l, const TagToken& tag);
void start_row(CleanLayout& l, const TagToken& tag);
bool end_row_tag(CleanLayout& l, const TagToken& tag);
void start_cell(CleanLayout& l, const TagToken& tag);
bool end_cell(CleanLayout& l, const TagToken& tag);
// A table inside a table: begins and ends a line.  Returns whether the
// tag was one.
bool nested_table_tag(CleanLayout& l, const TagToken& tag);
// A caption tells a table undecided so far that it holds data.
void start_caption(CleanLayout& l, const TagToken& tag);
// The end of the file ends a held first row and the open row.
void finish_tables(CleanLayout& l);
// The held first row's text: whether it was held.
bool hold_text(CleanLayout& l, const unsigned char* text, size_t size);
bool hold_char(CleanLayout& l, char32_t cp);
bool hold_style_break(CleanLayout& l, bool paragraph);
bool hold_box_edge(CleanLayout& l, bool closing);

// --- Links (layout_links.cpp) --------------------------------------------------

// A link begins: its target is kept when it is a remote one.
void take_link_target(CleanLayout& l, const KeptText& href);
// The link ends: its target follows its text, in angle brackets.
void end_link(CleanLayout& l);

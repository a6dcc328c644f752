// The clean mode's layout: places the text and the tags the tokenizer reads
// as a browser lays out a page, in lines written through the line writer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/page_bytes.h"
#include "encoding/utf8_decoder.h"
#include "html/html_elements.h"
#include "html/tag_token.h"
#include "html/tokenizer_speed.h"
#include "layout/kept_text.h"

struct RunState;

// The line breaks the layout owes before the next text, the stronger
// winning: none, the end of the line, or an empty line too.
enum class Break : uint8_t { none, line, paragraph };

// A box whose content is indented or counted: a list, a definition list,
// a definition, a quotation.
struct LayoutFrame {
    Action kind = Action::none;
    int16_t indent = 0;       // where its content starts
    int16_t marker_at = 0;    // a list's items' markers start here
    int32_t next_number = 1;  // an ordered list's next item
};

// How a table lays out its cells: a data table's row is one line, the
// blocks inside its cells parted by blanks; a layout table's blocks begin
// lines of their own.  A table is undecided until its first row tells.
enum class TableKind : uint8_t { undecided, data, layout };

// What the layout is handed during an undecided table's first row, held
// until the row tells the table's kind and then placed by it.  A first
// row that does not fit is a layout table's: its cells hold long text.
struct HeldRow {
    static constexpr size_t kBytes = 4096;
    bool holding = false;
    bool replaying = false;
    size_t size = 0;
    unsigned char bytes[kBytes];
};

struct CleanLayout {
    explicit CleanLayout(RunState& writing_run) : run(writing_run) {}

    // The run whose line writer the page's text goes to.
    RunState& run;
    // The state of the output line.
    bool wrote_text = false;       // this file has text
    bool at_line_start = true;     // the present line holds nothing yet
    bool last_line_empty = false;  // the last line written was an empty one
    bool owe_blank = false;        // collapsed white space before the next word
    size_t hard_blanks = 0;        // hard blanks before the next word
    Break owed = Break::none;
    bool skip_newline = false;  // a line end right after <pre> is not text
    // A list item's marker, written before its first text.
    char marker[16] = {};
    size_t marker_size = 0;
    int16_t marker_at = 0;

    // Boxes that indent or count, innermost last; deeper ones are only
    // counted, so that memory stays flat on any nesting.
    static constexpr size_t kMaxFrames = 64;
    LayoutFrame frames[kMaxFrames];
    size_t frame_count = 0;
    size_t frames_past_limit = 0;

    int32_t preformatted = 0;  // open pre, listing, xmp, textarea, plaintext
    int32_t tables = 0;        // open tables, nested ones counted
    bool row_has_cell = false;
    // Nothing written since a cell or an inline block began: white space
    // there is dropped.
    bool cell_is_empty = false;
    size_t owed_delimiters = 0;  // between cells, written before the next text
    // The kinds of the open tables, outermost first; deeper ones are
    // layout tables.
    static constexpr size_t kMaxTableKinds = 32;
    TableKind table_kinds[kMaxTableKinds] = {};
    int32_t first_row_cells = 0;   // of the innermost table while undecided
    int32_t first_row_blocks = 0;  // begun in its present cell
    bool flat_cell = false;        // in a short cell of a data table: blocks part by a blank
    size_t cell_bytes = 0;         // the words written since the cell began
    HeldRow held;
    bool in_link = false;
    KeptText link_target;
    // UTF-8 of the text, read across buffer ends.
    Utf8Decoder decoder;
    // The page's single-byte encoding, whose bytes the text is; null for a
    // page read as UTF-8.
    const PageBytes* page_bytes = nullptr;
    // Set while the text being placed is the page's bytes in that
    // encoding, not UTF-8 kept of it.
    const char16_t* byte_chars = nullptr;
    bool in_title = false;
    // The text goes aside, not into the line: in the title, or held.
    bool text_aside = false;
    bool title_written = false;
    KeptText title;
};

// The text of the page; `speed` is the build of the machine
// (tokenizer_speed.h).
template <Speed speed>
void layout_text(CleanLayout& layout, const unsigned char* text, size_t size);
// The same for the bytes of a page in the single-byte encoding of
// `layout.page_bytes`.
void layout_page_bytes(CleanLayout& layout, const unsigned char* text, size_t size);
// One character of the text, from a character reference.
void layout_char(CleanLayout& layout, char32_t cp);
// A tag ends a UTF-8 sequence, as it would end it in the page's bytes: the
// bytes of a sequence cut short are Windows-1252 characters.
void end_held_sequence(CleanLayout& layout);
// A tag of an element that places something.
void layout_element_tag(CleanLayout& layout, const TagToken& tag);

inline void
set_text_aside(CleanLayout& layout)
{
    layout.text_aside = layout.in_title || layout.held.holding;
}

// A tag while an undecided table's first row is held: whether it was held.
bool hold_tag(CleanLayout& layout, const TagToken& tag);

inline void
layout_tag(CleanLayout& layout, const TagToken& tag)
{
    if (layout.held.holding) [[unlikely]] {
        if (hold_tag(layout, tag))
            return;
    }
    if (utf8_holding(layout.decoder)) [[unlikely]]
        end_held_sequence(layout);
    // Only a line end right after <pre> is dropped.
    layout.skip_newline = false;
    // A tag that places nothing: one the table does not know, or inline
    // text such as <span>.
    const ElementEntry* element = tag.element;
    if (element == nullptr || (element->display == Display::inline_box && element->action == Action::none))
        return;
    layout_element_tag(layout, tag);
}
// The edge of an inline element that the style sheets make a block: the
// next text begins a line.
void layout_style_break(CleanLayout& layout, bool paragraph = false);
// An inner edge of an inline block: the white space there is dropped.
void layout_box_edge(CleanLayout& layout, bool closing);
// A '<' that places nothing (a comment): it ends a UTF-8 sequence.
void layout_markup(CleanLayout& layout);
// The end of the file: what the layout still holds is written, and the last
// line ended.
void finish_layout(CleanLayout& layout);

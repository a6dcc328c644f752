// The layout's tables: a row begins a line and its cells are parted by the
// delimiter; the rows of a table nested in a cell begin lines of their own.
// A data table's row is one line, whatever its cells hold; a layout table's
// blocks begin lines, so that a page laid out in a table reads as its
// paragraphs.  The kind is told as browsers tell it, by the end of the
// table's first row: `role`, a caption, a header section or cell, a table
// inside it, the number of cells and their length.
#include <cstring>
#include <string_view>

#include "html/named_elements.h"
#include "layout/layout_parts.h"

namespace {

using el::kH1, el::kH6, el::kTh, el::kThead;
static_assert(kH6 - kH1 == 5, "h1 to h6 are rows in a row");
// The most blocks a cell of the first row begins in a data table.
inline constexpr int32_t kMostDataCellBlocks = 3;

TableKind&
innermost_kind(CleanLayout& l)
{
    static_assert(CleanLayout::kMaxTableKinds > 0);
    size_t depth = static_cast<size_t>(l.tables);
    return depth >= 1 && depth <= CleanLayout::kMaxTableKinds ? l.table_kinds[depth - 1]
                                                              : l.table_kinds[CleanLayout::kMaxTableKinds - 1];
}

TableKind
table_kind(const CleanLayout& l)
{
    size_t depth = static_cast<size_t>(l.tables);
    return depth >= 1 && depth <= CleanLayout::kMaxTableKinds ? l.table_kinds[depth - 1] : TableKind::layout;
}

bool
equals_lower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        char ch = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (ch != lower[i])
            return false;
    }
    return true;
}

// A table's own word on its kind: its first role.
TableKind
kind_by_role(const TagToken& tag)
{
    if (!tag.value.present)
        return TableKind::undecided;
    std::string_view role = tag.value.view();
    size_t start = role.find_first_not_of(" \t\n\f\r");
    if (start == std::string_view::npos)
        return TableKind::undecided;
    role = role.substr(start);
    role = role.substr(0, role.find_first_of(" \t\n\f\r"));
    if (equals_lower(role, "presentation") || equals_lower(role, "none"))
        return TableKind::layout;
    if (equals_lower(role, "table") || equals_lower(role, "grid") || equals_lower(role, "treegrid"))
        return TableKind::data;
    return TableKind::undecided;
}

void
begin_table(CleanLayout& l, const TagToken& tag)
{
    size_t depth = static_cast<size_t>(l.tables);
    if (depth >= 1 && depth <= CleanLayout::kMaxTableKinds)
        l.table_kinds[depth - 1] = depth == CleanLayout::kMaxTableKinds ? TableKind::layout : kind_by_role(tag);
    l.first_row_cells = 0;
    l.row_has_cell = false;
    l.flat_cell = false;
}

// --- The held first row ----------------------------------------------------------

enum class Held : uint8_t { text, character, tag, style_break, box_edge, markup };

bool hold(CleanLayout& l, Held kind, const unsigned char* bytes, size_t size);

void replay_held(CleanLayout& l);

// The table's kind is known: what was held is placed by it.
void
decide(CleanLayout& l, TableKind kind)
{
    innermost_kind(l) = kind;
    l.flat_cell = kind == TableKind::data && l.row_has_cell;
    if (l.held.holding) {
        l.held.holding = false;
        set_text_aside(l);
        replay_held(l);
    }
}

// The end of the first row: a single column lays a page out, several
// cells short enough to be held are data.
void
end_first_row(CleanLayout& l)
{
    decide(l, l.first_row_cells >= 2 ? TableKind::data : TableKind::layout);
}

bool
hold(CleanLayout& l, Held kind, const unsigned char* bytes, size_t size)
{
    HeldRow& held = l.held;
    if (size > 0xFFFF || held.size + 3 + size > HeldRow::kBytes) {
        decide(l, TableKind::layout);
        return false;
    }
    held.bytes[held.size] = static_cast<unsigned char>(kind);
    held.bytes[held.size + 1] = static_cast<unsigned char>(size & 0xFF);
    held.bytes[held.size + 2] = static_cast<unsigned char>(size >> 8);
    if (size > 0)
        std::memcpy(held.bytes + held.size + 3, bytes, size);
    held.size += 3 + size;
    return true;
}

// A held tag: its element's row, its flags and its kept value.
enum HeldTagFlag : uint8_t { kHeldClosing = 1, kHeldSelfClosing = 2, kHeldValue = 4, kHeldElement = 8 };

void
replay_tag(CleanLayout& l, const unsigned char* bytes, size_t size)
{
    TagToken tag;
    uint8_t flags = bytes[0];
    tag.element = (flags & kHeldElement) != 0 ? &kElementTable[bytes[1]] : nullptr;
    tag.attributes = bytes[2];
    tag.closing = (flags & kHeldClosing) != 0;
    tag.self_closing = (flags & kHeldSelfClosing) != 0;
    tag.value.present = (flags & kHeldValue) != 0;
    tag.value.size = size - 3;
    std::memcpy(tag.value.text, bytes + 3, size - 3);
    layout_tag(l, tag);
}

void
replay_held(CleanLayout& l)
{
    HeldRow& held = l.held;
    held.replaying = true;
    for (size_t at = 0; at < held.size;) {
        auto kind = static_cast<Held>(held.bytes[at]);
        size_t size = held.bytes[at + 1] | static_cast<size_t>(held.bytes[at + 2]) << 8;
        const unsigned char* bytes = held.bytes + at + 3;
        at += 3 + size;
        switch (kind) {
        case Held::text:
            layout_text<Speed::plain>(l, bytes, size);
            break;
        case Held::character: {
            char32_t cp = 0;
            std::memcpy(&cp, bytes, sizeof cp);
            layout_char(l, cp);
            break;
        }
        case Held::tag:
            replay_tag(l, bytes, size);
            break;
        case Held::style_break:
            layout_style_break(l, bytes[0] != 0);
            break;
        case Held::box_edge:
            layout_box_edge(l, bytes[0] != 0);
            break;
        case Held::markup:
            layout_markup(l);
            break;
        }
    }
    held.size = 0;
    held.replaying = false;
}

// Whether a tag of the held first row tells the table's kind; if so, the
// kind is decided and what was held placed before the tag.
bool
tag_decides(CleanLayout& l, const TagToken& tag)
{
    const ElementEntry* element = tag.element;
    if (element == nullptr)
        return false;
    switch (element->action) {
    case Action::table:
        if (tag.closing)
            end_first_row(l);
        else
            decide(l, TableKind::layout);
        return true;
    case Action::row:
    case Action::row_group:
        end_first_row(l);
        return true;
    case Action::cell:
        if (!tag.closing && element == kTh) {
            decide(l, TableKind::data);
            return true;
        }
        return false;
    default:
        return false;
    }
}

}  // namespace

bool
hold_tag(CleanLayout& l, const TagToken& tag)
{
    if (tag_decides(l, tag))
        return false;
    const ElementEntry* element = tag.element;
    if (element != nullptr && !tag.closing) {
        if (element->action == Action::cell) {
            ++l.first_row_cells;
            l.first_row_blocks = 0;
        } else if ((element >= kH1 && element <= kH6) ||
                   (element->display != Display::inline_box && ++l.first_row_blocks > kMostDataCellBlocks)) {
            // A heading (a page's title beside a picture) or a cell of
            // many blocks (the lists of an index, a page's paragraphs)
            // lays a page out.
            decide(l, TableKind::layout);
            return false;
        }
    }
    unsigned char bytes[3 + kKeptTextLimit];
    uint8_t flags = (tag.closing ? kHeldClosing : 0) | (tag.self_closing ? kHeldSelfClosing : 0) |
                    (tag.value.present ? kHeldValue : 0) | (tag.element != nullptr ? kHeldElement : 0);
    bytes[0] = flags;
    bytes[1] = tag.element != nullptr ? static_cast<unsigned char>(tag.element - kElementTable) : 0;
    bytes[2] = tag.attributes;
    size_t value = tag.value.present ? tag.value.size : 0;
    if (value > 0)
        std::memcpy(bytes + 3, tag.value.text, value);
    return hold(l, Held::tag, bytes, 3 + value);
}

bool
hold_text(CleanLayout& l, const unsigned char* text, size_t size)
{
    return hold(l, Held::text, text, size);
}

bool
hold_char(CleanLayout& l, char32_t cp)
{
    unsigned char bytes[sizeof cp];
    std::memcpy(bytes, &cp, sizeof cp);
    return hold(l, Held::character, bytes, sizeof cp);
}

bool
hold_style_break(CleanLayout& l, bool paragraph)
{
    unsigned char byte = paragraph ? 1 : 0;
    return hold(l, Held::style_break, &byte, 1);
}

bool
hold_box_edge(CleanLayout& l, bool closing)
{
    unsigned char byte = closing ? 1 : 0;
    return hold(l, Held::box_edge, &byte, 1);
}

void
layout_markup(CleanLayout& l)
{
    if (l.held.holding && hold(l, Held::markup, nullptr, 0))
        return;
    if (utf8_holding(l.decoder))
        end_held_sequence(l);
}

// --- The parts of a table --------------------------------------------------------

// The delimiter goes between two cells of a row, so an empty cell keeps its
// place.  It waits for the next cell's text or the row's end.  In a layout
// table it is dropped when a block inside the cell begins a line first (a
// cell that begins with a heading or a list): no line ends with a lone
// delimiter.  The first cell of an undecided table's first row begins the
// hold.
void
start_cell(CleanLayout& l, const TagToken& tag)
{
    if (l.tables == 0)
        return;
    if (l.row_has_cell)
        ++l.owed_delimiters;
    l.row_has_cell = true;
    l.cell_is_empty = true;
    l.owe_blank = false;
    l.hard_blanks = 0;
    if (table_kind(l) == TableKind::undecided) {
        if (tag.element == kTh) {
            decide(l, TableKind::data);
        } else if (!l.held.replaying) {
            ++l.first_row_cells;
            l.first_row_blocks = 0;
            l.held.holding = true;
            l.held.size = 0;
            set_text_aside(l);
        }
    }
    l.flat_cell = table_kind(l) == TableKind::data;
    l.cell_bytes = 0;
}

bool
end_cell(CleanLayout& l, const TagToken&)
{
    l.cell_is_empty = false;
    return true;
}

namespace {

// The delimiters of empty cells at the end of a row that has text.
void
end_row(CleanLayout& l)
{
    if (l.owed_delimiters > 0 && !l.at_line_start && l.owed == Break::none)
        begin_line_text(l);
    l.owed_delimiters = 0;
    l.flat_cell = false;
}

}  // namespace

void
start_row(CleanLayout& l, const TagToken&)
{
    if (l.tables == 0)
        return;
    end_row(l);
    owe_break(l, Break::line);
    l.row_has_cell = false;
}

bool
end_row_tag(CleanLayout& l, const TagToken&)
{
    if (l.tables > 0)
        end_row(l);
    return true;
}

void
start_row_group(CleanLayout& l, const TagToken& tag)
{
    if (l.tables > 0 && tag.element == kThead && table_kind(l) == TableKind::undecided)
        decide(l, TableKind::data);
}

bool
end_row_group(CleanLayout&, const TagToken&)
{
    return true;
}

void
start_caption(CleanLayout& l, const TagToken&)
{
    if (l.tables > 0 && table_kind(l) == TableKind::undecided)
        decide(l, TableKind::data);
}

void
start_table(CleanLayout& l, const TagToken& tag)
{
    l.tables = 1;
    begin_table(l, tag);
}

bool
end_table(CleanLayout& l, const TagToken&)
{
    if (l.tables == 0)
        return false;
    end_row(l);
    l.tables = 0;
    l.owed_delimiters = 0;
    l.row_has_cell = false;
    return true;
}

// A table inside a table begins and ends a line; the cells of the row it
// stands in that follow it begin afresh.  It makes a table around it
// whose kind is not yet told a layout table.
bool
nested_table_tag(CleanLayout& l, const TagToken& tag)
{
    if (tag.element->action != Action::table || l.tables == 0 || (tag.closing && l.tables == 1))
        return false;
    if (tag.closing)
        end_row(l);
    l.flat_cell = false;
    if (!tag.closing && table_kind(l) == TableKind::undecided)
        decide(l, TableKind::layout);
    l.tables += tag.closing ? -1 : 1;
    owe_break(l, Break::line);
    l.row_has_cell = false;
    l.flat_cell = false;
    if (!tag.closing)
        begin_table(l, tag);
    return true;
}

void
finish_tables(CleanLayout& l)
{
    if (l.held.holding)
        end_first_row(l);
    if (l.tables > 0)
        end_row(l);
}

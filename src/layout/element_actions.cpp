// The layout's element actions: what a start and an end tag of each action
// of the element table do, one row of {start, end} per action, and the
// entry points that place a tag and end the file.
#include "layout/layout_parts.h"
#include "untag/run_state.h"

namespace {

// Tables: a row begins a line, its cells are parted by the delimiter, and
// the rows of a table nested in a cell begin lines of their own.

// The delimiter goes between two cells of a row, so an empty cell keeps its
// place.  It waits for the next cell's text or the row's end, and is dropped
// when a block inside the cell begins a line first (a cell that begins with
// a heading or a list): no line ends with a lone delimiter.
void
start_cell(CleanLayout& l, const TagToken&)
{
    if (l.tables == 0)
        return;
    if (l.row_has_cell)
        ++l.owed_delimiters;
    l.row_has_cell = true;
    l.cell_is_empty = true;
    l.owe_blank = false;
    l.hard_blanks = 0;
}

// The delimiters of empty cells at the end of a row that has text.
void
end_row(CleanLayout& l)
{
    if (l.owed_delimiters > 0 && !l.at_line_start && l.owed == Break::none)
        begin_line_text(l);
    l.owed_delimiters = 0;
}

void
start_row(CleanLayout& l, const TagToken&)
{
    if (l.tables == 0)
        return;
    end_row(l);
    owe_break(l, Break::line);
    l.row_has_cell = false;
}

void
write_title(CleanLayout& l)
{
    l.in_title = false;
    if (l.title_written)
        return;
    l.title_written = true;
    owe_break(l, Break::paragraph);
    put_text(l, reinterpret_cast<const unsigned char*>(l.title.text), l.title.size);
    end_held_sequence(l);
    owe_break(l, Break::paragraph);
}

// The break a block's start or end brings; a list inside a list is not
// set apart.
void
break_for_block(CleanLayout& l, const ElementEntry& element)
{
    if (element.display == Display::inline_box)
        return;
    bool nested_list = (is_list(element.action) || element.action == Action::definition_list) && in_list(l);
    owe_break(l, element.display == Display::separated && !nested_list ? Break::paragraph : Break::line);
}

// A table inside a table begins and ends a line; the cells of the row it
// stands in that follow it begin afresh.
bool
nested_table_tag(CleanLayout& l, const TagToken& tag)
{
    if (tag.element->action != Action::table || l.tables == 0 || (tag.closing && l.tables == 1))
        return false;
    if (tag.closing)
        end_row(l);
    l.tables += tag.closing ? -1 : 1;
    owe_break(l, Break::line);
    l.row_has_cell = false;
    return true;
}

// The start of an element of each action, after the break its box brings.
void
start_nothing(CleanLayout&, const TagToken&)
{
}

void
start_title(CleanLayout& l, const TagToken&)
{
    clear_kept(l.title);
    l.in_title = true;
}

void
start_preformatted(CleanLayout& l, const TagToken& tag)
{
    ++l.preformatted;
    line_writer.breaks = LineBreaks::at_length;
    // HTML drops a line end right after <pre>, <listing> and <textarea>;
    // after <xmp> and <plaintext> it is text.
    ContentModel content = tag.element->content;
    l.skip_newline = content == ContentModel::markup || content == ContentModel::rcdata;
}

void
start_line_break(CleanLayout& l, const TagToken&)
{
    owe_line_end(l);
}

void
start_link(CleanLayout& l, const TagToken& tag)
{
    end_link(l);
    if (run_options.keep_urls && tag.value.present)
        take_link_target(l, tag.value);
}

void
start_table(CleanLayout& l, const TagToken&)
{
    l.tables = 1;
    l.row_has_cell = false;
}

// The end of an element of each action; returns whether the break of its
// box follows.
bool
end_plainly(CleanLayout&, const TagToken&)
{
    return true;
}

bool
end_title(CleanLayout& l, const TagToken&)
{
    if (l.in_title)
        write_title(l);
    return false;
}

bool
end_frame(CleanLayout& l, const TagToken& tag)
{
    pop_frame(l, tag.element->action);
    return true;
}

bool
end_preformatted(CleanLayout& l, const TagToken&)
{
    if (l.preformatted > 0)
        --l.preformatted;
    if (l.preformatted == 0)
        line_writer.breaks = LineBreaks::between_words;
    return true;
}

bool
end_link_text(CleanLayout& l, const TagToken&)
{
    end_link(l);
    return true;
}

bool
end_cell(CleanLayout& l, const TagToken&)
{
    l.cell_is_empty = false;
    return true;
}

bool
end_row_tag(CleanLayout& l, const TagToken&)
{
    if (l.tables > 0)
        end_row(l);
    return true;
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

struct ActionRow {
    Action action;
    void (*start)(CleanLayout& l, const TagToken& tag);
    bool (*end)(CleanLayout& l, const TagToken& tag);
};

// In the order of Action.
constexpr ActionRow kActions[] = {
    {Action::none, start_nothing, end_plainly},
    {Action::title, start_title, end_title},
    {Action::unordered_list, start_list, end_frame},
    {Action::ordered_list, start_list, end_frame},
    {Action::list_item, start_list_item, end_plainly},
    {Action::definition_list, start_definition_list, end_frame},
    {Action::definition_term, start_definition_term, end_plainly},
    {Action::definition, start_definition, end_frame},
    {Action::quotation, start_quotation, end_frame},
    {Action::preformatted, start_preformatted, end_preformatted},
    {Action::rule, write_rule, end_plainly},
    {Action::line_break, start_line_break, end_plainly},
    {Action::image, write_image, end_plainly},
    {Action::link, start_link, end_link_text},
    {Action::table, start_table, end_table},
    {Action::row, start_row, end_row_tag},
    {Action::cell, start_cell, end_cell},
};

constexpr bool
actions_in_order()
{
    for (size_t i = 0; i < std::size(kActions); ++i) {
        if (static_cast<size_t>(kActions[i].action) != i)
            return false;
    }
    return true;
}
static_assert(actions_in_order(), "kActions has one row per Action, in its order");

}  // namespace

void
layout_element_tag(CleanLayout& l, const TagToken& tag)
{
    const ElementEntry* element = tag.element;
    if (nested_table_tag(l, tag))
        return;
    const ActionRow& row = kActions[static_cast<size_t>(element->action)];
    if (!tag.closing) {
        break_for_block(l, *element);
        row.start(l, tag);
    } else if (row.end(l, tag)) {
        break_for_block(l, *element);
    }
}

void
finish_layout(CleanLayout& l)
{
    end_held_sequence(l);
    if (l.in_title)
        write_title(l);
    if (l.tables > 0)
        end_row(l);
    end_link(l);
    if (l.wrote_text && !l.at_line_start)
        emit_char(kLf);
    l.at_line_start = true;
}

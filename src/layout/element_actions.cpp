// The layout's element actions: what a start and an end tag of each action
// of the element table do, one row of {start, end} per action, and the
// entry points that place a tag and end the file.
#include "layout/layout_parts.h"
#include "untag/run_state.h"

namespace {

void
write_title(CleanLayout& l)
{
    l.in_title = false;
    set_text_aside(l);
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
    set_text_aside(l);
}

void
start_preformatted(CleanLayout& l, const TagToken& tag)
{
    ++l.preformatted;
    l.run.line_writer.breaks = LineBreaks::at_length;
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
    if (l.run.options.keep_urls && tag.value.present)
        take_link_target(l, tag.value);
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
        l.run.line_writer.breaks = LineBreaks::between_words;
    // In a row of a data table the row goes on after the last line of a
    // pre: its last line end is not a line of its own.
    if (l.flat_cell && !l.at_line_start)
        l.owed = Break::none;
    return true;
}

bool
end_link_text(CleanLayout& l, const TagToken&)
{
    end_link(l);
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
    {Action::caption, start_caption, end_plainly},
    {Action::row_group, start_row_group, end_row_group},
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
    if (element->action == Action::table && l.tables > 0 && nested_table_tag(l, tag)) [[unlikely]]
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
    finish_tables(l);
    end_held_sequence(l);
    if (l.in_title)
        write_title(l);
    end_link(l);
    if (l.wrote_text && !l.at_line_start)
        emit_char(l.run, kLf);
    l.at_line_start = true;
}

// The layout's boxes: lists and their items' markers, definition lists,
// quotations, and the rule and the image that stand in a line of their own
// or in the text.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "html/html_chars.h"
#include "layout/layout_parts.h"

void
layout_style_break(CleanLayout& l, bool paragraph)
{
    if (l.held.holding && hold_style_break(l, paragraph))
        return;
    if (utf8_holding(l.decoder)) [[unlikely]]
        end_held_sequence(l);
    owe_break(l, paragraph ? Break::paragraph : Break::line);
}

void
layout_box_edge(CleanLayout& l, bool closing)
{
    if (l.held.holding && hold_box_edge(l, closing))
        return;
    if (!closing) {
        l.cell_is_empty = true;
    } else if (!l.cell_is_empty) {
        l.owe_blank = false;
    }
}

bool
in_list(const CleanLayout& l)
{
    for (size_t i = l.frame_count; i-- > 0;) {
        if (is_list(l.frames[i].kind) || l.frames[i].kind == Action::definition_list)
            return true;
    }
    return false;
}

void
push_frame(CleanLayout& l, Action kind, int16_t indent)
{
    if (l.frame_count == CleanLayout::kMaxFrames || l.frames_past_limit > 0) {
        ++l.frames_past_limit;
        return;
    }
    LayoutFrame& frame = l.frames[l.frame_count++];
    frame = LayoutFrame{};
    frame.kind = kind;
    frame.indent = std::min(indent, kMaxIndent);
    frame.marker_at = frame.indent;
    set_line_indent(l.run, frame.indent);
}

// Closes the innermost open box of `kind`, and every box inside it; a
// closing tag with no such box open closes nothing.
void
pop_frame(CleanLayout& l, Action kind)
{
    if (l.frames_past_limit > 0) {
        --l.frames_past_limit;
        return;
    }
    for (size_t i = l.frame_count; i-- > 0;) {
        if (l.frames[i].kind == kind) {
            l.frame_count = i;
            set_line_indent(l.run, content_indent(l));
            l.marker_size = 0;
            return;
        }
    }
}

void
start_list(CleanLayout& l, const TagToken& tag)
{
    Action kind = tag.element->action;
    LayoutFrame* outer = innermost_frame(l);
    int16_t indent = outer != nullptr && is_list(outer->kind) ? static_cast<int16_t>(outer->marker_at + kNestingIndent)
                                                              : content_indent(l);
    push_frame(l, kind, indent);
    LayoutFrame* list = innermost_frame(l);
    if (list != nullptr && kind == Action::ordered_list && tag.value.present) {
        long number = 0;
        bool negative = false;
        std::string_view text = tag.value.view();
        size_t at = 0;
        while (at < text.size() && is_html_space(static_cast<unsigned char>(text[at])))
            ++at;
        if (at < text.size() && (text[at] == '-' || text[at] == '+'))
            negative = text[at++] == '-';
        bool digits = false;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            number = std::min(number * 10 + (text[at] - '0'), 1000000000L);
            digits = true;
        }
        if (digits)
            list->next_number = static_cast<int32_t>(negative ? -number : number);
    }
}

// An item's marker waits for its first text, so that a block inside the
// item does not part the marker from it.
void
start_list_item(CleanLayout& l, const TagToken&)
{
    owe_break(l, Break::line);
    // In a row of a data table an item is parted by a blank, unmarked.
    if (l.flat_cell)
        return;
    LayoutFrame* list = innermost_frame(l);
    int written;
    if (list != nullptr && list->kind == Action::ordered_list)
        written = std::snprintf(l.marker, sizeof l.marker, "%d. ", static_cast<int>(list->next_number++));
    else
        written = std::snprintf(l.marker, sizeof l.marker, "* ");
    l.marker_size = static_cast<size_t>(std::max(written, 0));
    l.marker_at = list != nullptr ? list->marker_at : content_indent(l);
    int16_t indent = std::min<int16_t>(static_cast<int16_t>(l.marker_at + l.marker_size), kMaxIndent);
    set_line_indent(l.run, indent);
    if (list != nullptr)
        list->indent = indent;
}

void
start_definition_list(CleanLayout& l, const TagToken&)
{
    push_frame(l, Action::definition_list, content_indent(l));
}

// A term, and a definition, end the definition before them.
void
start_definition_term(CleanLayout& l, const TagToken&)
{
    LayoutFrame* frame = innermost_frame(l);
    if (frame != nullptr && frame->kind == Action::definition)
        pop_frame(l, Action::definition);
}

void
start_definition(CleanLayout& l, const TagToken& tag)
{
    start_definition_term(l, tag);
    push_frame(l, Action::definition, static_cast<int16_t>(content_indent(l) + kNestingIndent));
}

void
start_quotation(CleanLayout& l, const TagToken&)
{
    push_frame(l, Action::quotation, static_cast<int16_t>(content_indent(l) + kNestingIndent));
}

void
write_rule(CleanLayout& l, const TagToken&)
{
    // In a row of a data table a rule after text is a blank; a row that
    // holds nothing else is the rule's line.
    bool flat = l.flat_cell;
    if (flat && l.owed == Break::none && !l.at_line_start) {
        owe_cell_blank(l);
        return;
    }
    l.flat_cell = false;
    int16_t max = effective_line_length(l.run);
    int16_t width = static_cast<int16_t>((max == 0 ? kRuleWidth : max) - l.run.line_writer.indent);
    if (width < 3)
        width = 3;
    owe_break(l, Break::paragraph);
    begin_text(l);
    for (int16_t i = 0; i < width; ++i)
        emit_char(l.run, '-');
    owe_break(l, Break::paragraph);
    l.flat_cell = flat;
}

// The alt text of an image, in square brackets, its white space collapsed.
void
write_image(CleanLayout& l, const TagToken& tag)
{
    std::string_view alt = tag.value.view();
    while (!alt.empty() && is_html_space(static_cast<unsigned char>(alt.front())))
        alt.remove_prefix(1);
    while (!alt.empty() && is_html_space(static_cast<unsigned char>(alt.back())))
        alt.remove_suffix(1);
    if (alt.empty())
        return;
    unsigned char text[kKeptTextLimit + 2];
    text[0] = '[';
    std::memcpy(text + 1, alt.data(), alt.size());
    text[alt.size() + 1] = ']';
    put_text(l, text, alt.size() + 2);
    end_held_sequence(l);
}

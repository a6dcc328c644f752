// Styled tags: the cascade for a start tag runs after the end tags HTML
// implies for it, so that its selectors see the elements it stands in.
#include "css/css_tags.h"

#include <algorithm>

#include "css/main_content.h"

namespace {

using namespace tree_rules;

// The entry below the top of the stack: the parent of what was pushed.
const OpenElement&
parent_of_top(const OpenElements& open)
{
    return open.depth >= 2 ? open.entries[open.depth - 2] : open.below;
}

// The strongest break of the placed blocks between `from` and `to`, which
// the end tags HTML implied have just closed.
Break
ended_block(const OpenElements& open, size_t from, size_t to)
{
    Break ended = Break::none;
    for (size_t i = from; i < to && i < OpenElements::kMaxDepth; ++i) {
        const OpenElement& entry = open.entries[i];
        if (!entry.tag_placed || entry.element->display == Display::inline_box || (entry.box & kBoxInLine) != 0)
            continue;
        Break each = entry.element->display == Display::separated ? Break::paragraph : Break::line;
        ended = std::max(ended, each);
    }
    return ended;
}

void
sync_tracked(CssPage& css, const ContentRules& rules)
{
    css.tracked_count = current_element(rules.open).style_slot;
}

// The page's first rules: what is open already is tracked, by element.
void
engage(CssPage& css, ContentRules& rules)
{
    css.engaged = true;
    OpenElements& open = rules.open;
    open.below.style_slot = 0;
    for (size_t i = 0; i < open.depth; ++i) {
        track_element(css, i, open.entries[i].element, nullptr);
        open.entries[i].style_slot = static_cast<uint16_t>(i + 1);
    }
    css.tracked_count = open.depth;
}

void
want_values(const CssPage& css, TagToken& tag)
{
    if (css.uses_class)
        tag.styling->wanted |= 1U << kClassValue;
    if (css.uses_id)
        tag.styling->wanted |= 1U << kIdValue;
}

// How the element's box is placed, beside what the element table says.
uint8_t
box_for(const ElementEntry& element, const Declarations& style, uint8_t parent_box)
{
    BoxValue display = style.display;
    bool out_of_flow = style.out_of_flow();
    if (display == BoxValue::unset && !out_of_flow && (parent_box & kBoxContainer) == 0) [[likely]]
        return kBoxAsTable;
    // The children of a flex or grid box, floats and absolutely placed
    // boxes are blocks.
    bool blockified = ((parent_box & kBoxContainer) != 0 || out_of_flow) && display != BoxValue::none &&
                      display != BoxValue::contents;
    bool is_inline = element.display == Display::inline_box;
    uint8_t box = display == BoxValue::container ? kBoxContainer : kBoxAsTable;
    bool made_block = display == BoxValue::block || display == BoxValue::container || blockified;
    bool made_inline =
        (display == BoxValue::inline_box || display == BoxValue::inline_block || display == BoxValue::contents) &&
        !blockified;
    if (display == BoxValue::inline_block && !blockified)
        box |= kBoxTrims;
    Action action = element.action;
    if (display >= BoxValue::table && !blockified) {
        auto part = static_cast<unsigned>(display) - static_cast<unsigned>(BoxValue::table) + 1;
        bool own_part = action == Action::table || action == Action::row_group || action == Action::row ||
                        action == Action::cell;
        return own_part ? box : static_cast<uint8_t>(box | part << kBoxTablePartShift);
    }
    if (made_block && is_inline && (action == Action::none || action == Action::link || action == Action::image))
        box |= kBoxBreaks;
    else if (made_inline && !is_inline &&
             (action == Action::none || action == Action::caption || action == Action::list_item ||
              action == Action::definition_term))
        box |= kBoxInLine;
    return box;
}

// The table elements whose layout the table parts of CSS take, in the
// order of BoxValue.
inline constexpr const ElementEntry* kTableParts[] = {element_named("table"), element_named("tbody"),
                                                      element_named("tr"), element_named("td")};

// Places a tag as the table element of its part; returns false for a row
// or a cell outside a table, which stands in a table of its own: a block.
[[gnu::noinline]] bool
place_table_part(CleanLayout& layout, const TagToken& tag, uint8_t box)
{
    const ElementEntry* element = kTableParts[((box & kBoxTablePart) >> kBoxTablePartShift) - 1];
    if (layout.tables == 0 && element != kTableParts[0])
        return false;
    TagToken part = tag;
    part.element = element;
    layout_tag(layout, part);
    return true;
}

[[gnu::always_inline]] inline void
place_tag(CleanLayout& layout, const TagToken& tag, uint8_t box)
{
    if ((box & (kBoxTablePart | kBoxTrims)) != 0) [[unlikely]] {
        if ((box & kBoxTablePart) != 0) {
            if (place_table_part(layout, tag, box))
                return;
            box = kBoxBreaks;
        } else {
            layout_box_edge(layout, tag.closing);
        }
    }
    if ((box & kBoxInLine) != 0)
        return;
    if ((box & kBoxBreaks) != 0 && !tag.closing)
        layout_style_break(layout);
    layout_tag(layout, tag);
    // A void element made a block ends its line at once: it has no end tag.
    if ((box & kBoxBreaks) != 0 && (tag.closing || has_kind(tag.element, kVoidElement)))
        layout_style_break(layout);
}

uint8_t
open_box(const ContentRules& rules, const ElementEntry* element)
{
    const OpenElements& open = rules.open;
    if (open.depth > 0 && open.entries[open.depth - 1].element == element)
        return open.entries[open.depth - 1].box;
    size_t at = find_open(rules, element, element, 0);
    return at == kNotOpen ? 0 : open.entries[at].box;
}

// A <style> start tag: its text goes to the sheet reader, never the layout.
void
start_style_block(CssPage& css, ContentRules& rules, const TagToken& tag, TextContent& next, bool pushed)
{
    if (next.mode != TextMode::rawtext || !pushed)
        return;
    begin_style_block(css, tag);
    if (is_open(rules.open, kTemplate))
        css.block_sheet.reset();
    next.shown = true;
    rules.open.entries[rules.open.depth - 1].invisible = true;
    take_current(rules);
}

TextContent
styled_end_tag(CssPage& css, ContentRules& rules, CleanLayout& layout, TagToken& tag)
{
    TextContent next;
    if (tag.element->styles == StyleSource::style_block && css.in_style_block) {
        end_style_block(css);
        if (!css.engaged && !css.sheets.sheets.empty() && css.enabled)
            engage(css, rules);
        want_values(css, tag);
    }
    uint8_t box = css.engaged ? open_box(rules, tag.element) : 0;
    bool placed = apply_content_rules(rules, tag, next);
    if (css.engaged)
        sync_tracked(css, rules);
    if (placed)
        place_tag(layout, tag, box);
    return next;
}

// The end tag of a phrase element that is not open changes nothing that
// the sheets see, and is placed as it stands.
bool
is_plain_end_tag(const ContentRules& rules, const ElementEntry* element)
{
    return element->styles != StyleSource::style_block && !has_kind(element, kStartRules) && !in_foreign(rules) &&
           !is_open(rules.open, element);
}

TextContent
plain_tag(ContentRules& rules, CleanLayout& layout, TagToken& tag)
{
    TextContent next;
    if (apply_content_rules(rules, tag, next))
        layout_tag(layout, tag);
    return next;
}

// A tag of an element the table does not know: placed as it stands, but
// a sibling all the same (a checkbox before the text it switches).
TextContent
unknown_tag(CssPage& css, ContentRules& rules, CleanLayout& layout, TagToken& tag)
{
    if (!tag.closing && css.engaged && css.uses_siblings && !in_foreign(rules)) {
        sync_tracked(css, rules);
        record_unknown_element(css, tag);
    }
    return plain_tag(rules, layout, tag);
}

}  // namespace

void
engage_sheets(CssPage& css, ContentRules& rules)
{
    engage(css, rules);
}

TextContent
styled_tag(CssPage& css, ContentRules& rules, CleanLayout& layout, TagToken& tag)
{
    const ElementEntry* element = tag.element;
    TextContent next;
    if (element == nullptr)
        return unknown_tag(css, rules, layout, tag);
    if (tag.closing)
        return is_plain_end_tag(rules, element) ? plain_tag(rules, layout, tag)
                                                : styled_end_tag(css, rules, layout, tag);
    if (element->styles == StyleSource::link)
        take_link_element(css, tag);
    else if (element->styles == StyleSource::base)
        take_base_element(css, tag);
    bool foreign = in_foreign(rules);
    Declarations style;
    if (css.enabled && !foreign) {
        size_t depth = rules.open.depth;
        close_implied(rules, element);
        Break ended = ended_block(rules.open, rules.open.depth, depth);
        if (css.engaged)
            sync_tracked(css, rules);
        // What a style attribute alone says needs the tracked elements too.
        if (!css.engaged && !css.sheets.sheets.empty())
            engage(css, rules);
        style = element_style(css, tag);
        if (css.main_words && style.display != BoxValue::none && names_boilerplate(tag)) [[unlikely]]
            style.display = BoxValue::none;
        if (!css.engaged && style.any())
            engage(css, rules);
        // A hidden element places no tag: the break of a block it ends
        // is owed all the same.
        if (style.display == BoxValue::none && ended != Break::none)
            layout_style_break(layout, ended == Break::paragraph);
    }
    want_values(css, tag);
    uint32_t pushes = rules.open.pushes;
    if (!css.engaged) {
        bool placed = apply_content_rules(rules, tag, next);
        if (element->styles == StyleSource::style_block)
            start_style_block(css, rules, tag, next, rules.open.pushes != pushes);
        if (placed)
            layout_tag(layout, tag);
        return next;
    }
    const OpenElement& parent = current_element(rules.open);
    uint8_t box = box_for(*element, style, parent.box);
    bool invisible = style.visibility == VisibilityValue::unset ? parent.invisible
                                                                : style.visibility == VisibilityValue::hidden;
    if (style.display == BoxValue::none)
        tag.attributes |= kHiddenAttribute;
    // A phrase element the rules leave as it is stays off the stack, as
    // without sheets: the selectors then see past it.  One of a name that
    // is open is kept, so that its end tag ends it and not the other, and
    // every one while rules read siblings, whose children are not its
    // siblings.
    if (style.any() || box != kBoxAsTable || has_kind(element, kStartRules) || is_open(rules.open, element) ||
        css.uses_siblings)
        tag.attributes |= kStyledAttribute;
    bool placed = apply_content_rules(rules, tag, next);
    bool pushed = rules.open.pushes != pushes;
    if (pushed) {
        OpenElements& open = rules.open;
        OpenElement& top = open.entries[open.depth - 1];
        top.invisible = invisible;
        top.box = box;
        size_t slot = parent_of_top(open).style_slot;
        track_element(css, slot, element, foreign ? nullptr : &tag);
        top.style_slot = static_cast<uint16_t>(slot + 1);
        take_current(rules);
        if (element->styles == StyleSource::style_block)
            start_style_block(css, rules, tag, next, true);
    } else if (invisible) {
        placed = false;
    }
    if (placed)
        place_tag(layout, tag, box);
    return next;
}

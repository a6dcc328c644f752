// The rules of HTML's tree builder that the layout needs, kept on the
// stack of open elements: how the text after a start tag is read, the end
// tags HTML implies, and what is shown.  Not shown: the content of template,
// of an element with the `hidden` attribute and of a closed <details> but
// its <summary>; the fallback content of media, canvas and an object with
// data; of svg, all but the text of its <text> elements and the HTML of a
// <foreignObject>, and nothing of what it defines (<defs>, <symbol> ...).
// Svg and math end where HTML ends foreign content.  They stand between the
// tokenizer and the layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "html/named_elements.h"
#include "html/open_elements.h"
#include "html/tag_token.h"

struct ContentRules {
    OpenElements open;
    // Of the current element: whether it shows its text, and whether it
    // is svg or math content.
    bool shows_text = true;
    bool foreign = false;
    // Start tags less end tags of each phrase element, which the stack
    // does not keep: whether one may be open around svg or math.
    uint16_t phrases_begun[kElementCount] = {};
};

// Takes what the current element is after the stack changed.
inline void
take_current(ContentRules& rules)
{
    const OpenElement& current = current_element(rules.open);
    rules.shows_text = current.inside == Shown::all && !current.invisible;
    rules.foreign = current.foreign;
}

inline bool
hides_content(const ContentRules& rules)
{
    return !rules.shows_text;
}

inline bool
in_foreign(const ContentRules& rules)
{
    return rules.foreign;
}

// How the text after a start tag of `element` is read (13.2.6.2 Parsing
// elements that contain only text, and the tokenizer states each start tag
// of the "in body" and "in head" modes switches to).
inline TextContent
content_after(const ElementEntry& element)
{
    // By ContentModel: template, svg and math content is markup.
    static constexpr TextContent kContents[] = {
        {TextMode::markup, nullptr, false},      {TextMode::rawtext, nullptr, false},
        {TextMode::rawtext, nullptr, true},      {TextMode::rcdata, nullptr, true},
        {TextMode::script_data, nullptr, false}, {TextMode::plaintext, nullptr, true},
        {TextMode::markup, nullptr, false},      {TextMode::markup, nullptr, false},
    };
    TextContent content = kContents[static_cast<size_t>(element.content)];
    if (content.mode != TextMode::markup)
        content.element = &element;
    return content;
}

namespace tree_rules {

// The elements the rules below name (html/named_elements.h).
using namespace el;  // NOLINT(google-build-using-namespace)

inline constexpr size_t kNotOpen = static_cast<size_t>(-1);

inline void
pop_to(ContentRules& rules, size_t depth)
{
    pop_elements(rules.open, depth);
    take_current(rules);
}

// "Has an element in scope" (13.2.4.3 The stack of open elements): where
// the innermost open element among `a` and `b` is, searching no further
// than an element of kind `stop` (one that is `a` or `b` ends the
// search found); kNotOpen when it is not open there.
inline size_t
find_open(const ContentRules& rules, const ElementEntry* a, const ElementEntry* b, uint16_t stop)
{
    const OpenElements& s = rules.open;
    if (!is_open(s, a) && !is_open(s, b)) [[likely]]
        return kNotOpen;
    for (size_t i = s.depth; i-- > 0;) {
        const ElementEntry* element = s.entries[i].element;
        if (element == a || element == b)
            return i;
        if (has_kind(element, stop))
            return kNotOpen;
    }
    return kNotOpen;
}

inline void
close_open(ContentRules& rules, const ElementEntry* a, const ElementEntry* b, uint16_t stop)
{
    size_t at = find_open(rules, a, b, stop);
    if (at != kNotOpen)
        pop_to(rules, at);
}

// <li>, <dd> and <dt> search past the phrase elements and past <address>,
// <div> and <p>, as the list item rules of 13.2.6.4.7 The "in body"
// insertion mode do (there past every element not of the special category
// but those three).
inline void
close_list_item(ContentRules& rules, const ElementEntry* a, const ElementEntry* b)
{
    const OpenElements& s = rules.open;
    if (!is_open(s, a) && !is_open(s, b))
        return;
    for (size_t i = s.depth; i-- > 0;) {
        const ElementEntry* element = s.entries[i].element;
        if (element == a || element == b) {
            pop_to(rules, i);
            return;
        }
        if (has_kind(element, kClosesP | kScopeElement) && element != kAddress && element != kDiv && element != kP)
            return;
    }
}

inline void
close_current(ContentRules& rules, const ElementEntry* element)
{
    if (rules.open.depth > 0 && rules.open.entries[rules.open.depth - 1].element == element)
        pop_to(rules, rules.open.depth - 1);
}

// The elements a start tag of `element` ends, by its row's ImpliedEnds:
// the start tags of 13.2.6.4.7 The "in body" insertion mode that close a p
// element or generate implied end tags (13.2.6.3 Closing elements that
// have implied end tags), and those of the table modes (13.2.6.4.13 The "in
// table body" insertion mode, 13.2.6.4.14 The "in row" insertion mode) that
// clear the stack back to a table's part.
inline void
close_implied(ContentRules& rules, const ElementEntry* element)
{
    if (has_kind(element, kClosesP) && is_open(rules.open, kP))
        close_open(rules, kP, kP, kScopeElement);
    switch (element->implied_ends) {
    case ImpliedEnds::none:
        return;
    case ImpliedEnds::list_item:
        close_list_item(rules, kLi, kLi);
        return;
    case ImpliedEnds::definition:
        close_list_item(rules, kDd, kDt);
        return;
    case ImpliedEnds::table_section:
        close_open(rules, kTd, kTh, kTableScope);
        close_open(rules, kTr, kTr, kTableScope);
        close_open(rules, kTbody, kThead, kTableScope);
        close_open(rules, kTfoot, kTfoot, kTableScope);
        return;
    case ImpliedEnds::row:
        close_open(rules, kTd, kTh, kTableScope);
        close_open(rules, kTr, kTr, kTableScope);
        return;
    case ImpliedEnds::cell:
        close_open(rules, kTd, kTh, kTableScope);
        return;
    case ImpliedEnds::option:
        close_current(rules, kOption);
        return;
    case ImpliedEnds::option_group:
        close_current(rules, kOption);
        close_current(rules, kOptgroup);
        return;
    case ImpliedEnds::link:
        close_open(rules, kA, kA, kScopeElement);
        return;
    }
}

// What of its content an HTML element shows, inside `parent`: none of a
// hidden element's (6.1 The hidden attribute) or of a template's (4.12.3
// The template element), a closed details element's summary alone (4.11.1
// The details element).
inline Shown
shown_inside(Shown parent, const TagToken& tag)
{
    const ElementEntry* element = tag.element;
    if (parent == Shown::nothing || (tag.attributes & kHiddenAttribute) != 0)
        return Shown::nothing;
    if (parent == Shown::summary_alone && element != kSummary)
        return Shown::nothing;
    if (element == kTemplate)
        return Shown::nothing;
    if (has_kind(element, kFallback) && (element != kObject || tag.value.present))
        return Shown::nothing;
    if (element == kSvg)
        return Shown::svg_text;
    if (element == kDetails && (tag.attributes & kOpenAttribute) == 0)
        return Shown::summary_alone;
    return Shown::all;
}

// A start tag in svg or math content that ends it, as HTML leaves foreign
// content for it (13.2.6.5 The rules for parsing tokens in foreign
// content).
inline bool
leaves_foreign(const TagToken& tag)
{
    const ElementEntry* element = tag.element;
    if (tag.closing)
        return element->action == Action::line_break || element == kP;
    return (element->tree & kLeavesForeign) != 0 || (element == kFont && (tag.attributes & kFontStyleAttribute) != 0);
}

inline void
leave_foreign(ContentRules& rules)
{
    OpenElements& s = rules.open;
    size_t depth = s.depth;
    while (depth > 0 && s.entries[depth - 1].foreign)
        --depth;
    if (depth == 0 && s.below.foreign)
        s.below = OpenElement{};
    pop_to(rules, depth);
}

// Whether an end tag in svg or math content ends it: that of an HTML
// element open around it (a phrase element that has begun more often than
// it ended may be).  The end tag of one that is not open is ignored, as
// HTML's tree builder ignores it.
inline bool
ends_foreign(const ContentRules& rules, const TagToken& tag)
{
    const ElementEntry* element = tag.element;
    if (!tag.closing)
        return leaves_foreign(tag);
    if (leaves_foreign(tag))
        return true;
    size_t at = find_open(rules, element, element, 0);
    if (at != kNotOpen)
        return !rules.open.entries[at].foreign;
    return !has_kind(element, kStartRules) && rules.phrases_begun[element_row(element)] > 0;
}

inline void
count_phrase(ContentRules& rules, const TagToken& tag)
{
    uint16_t& begun = rules.phrases_begun[element_row(tag.element)];
    if (!tag.closing)
        begun = static_cast<uint16_t>(begun + (begun < UINT16_MAX ? 1 : 0));
    else if (begun > 0)
        --begun;
}

// A tag in svg or math content: only the text elements of svg are placed.
inline bool
apply_foreign_rules(ContentRules& rules, const TagToken& tag)
{
    const ElementEntry* element = tag.element;
    if (tag.closing) {
        size_t at = find_open(rules, element, element, 0);
        if (at == kNotOpen) {
            close_summarised(rules.open);
            take_current(rules);
            return false;
        }
        bool placed = rules.open.entries[at].tag_placed;
        pop_to(rules, at);
        return placed;
    }
    Shown parent = current_element(rules.open).inside;
    bool text_element = has_kind(element, kSvgTextElement);
    bool placed = parent == Shown::all || (parent == Shown::svg_text && text_element);
    if (!tag.self_closing) {
        Shown inside = parent == Shown::svg_text && text_element ? Shown::all : parent;
        if (element == kSvg && parent != Shown::nothing)
            inside = Shown::svg_text;
        if (has_kind(element, kSvgUnrendered))
            inside = Shown::nothing;
        // The content of <foreignObject> is HTML, shown where it stands.
        bool html = element == kForeignObject;
        if (html && parent != Shown::nothing)
            inside = Shown::all;
        push_element(rules.open, {element, inside, !html, placed});
        take_current(rules);
    }
    return placed;
}

inline bool
apply_end_tag_rules(ContentRules& rules, TagToken& tag)
{
    const ElementEntry* element = tag.element;
    // HTML reads </br> as <br> (13.2.6.4.7 The "in body" insertion mode).
    if (element->action == Action::line_break) {
        tag.closing = false;
        return rules.shows_text;
    }
    // A table's parts end in table scope, </body> ends all, and a phrase
    // element's end tag does not reach past a block, as "any other end
    // tag" of the "in body" mode stops at an element of the special
    // category.
    uint16_t stop = has_kind(element, kClosesP | kScopeElement) ? kScopeElement : kScopeElement | kClosesP;
    if (has_kind(element, kTablePart))
        stop = kTableScope;
    else if (element == kBody)
        stop = 0;
    size_t at = find_open(rules, element, element, stop);
    if (at == kNotOpen) {
        close_summarised(rules.open);
        take_current(rules);
        return rules.shows_text;
    }
    bool placed = rules.open.entries[at].tag_placed;
    pop_to(rules, at);
    return placed;
}

inline bool
apply_start_tag_rules(ContentRules& rules, TagToken& tag, TextContent& next)
{
    const ElementEntry* element = tag.element;
    close_implied(rules, element);
    next = content_after(*element);
    Shown parent = current_element(rules.open).inside;
    Shown inside = shown_inside(parent, tag);
    bool placed = (tag.attributes & kHiddenAttribute) == 0 &&
                  (parent == Shown::all || (parent == Shown::summary_alone && element == kSummary));
    bool foreign = element->content == ContentModel::foreign;
    // A second <body> adds nothing to the open elements, as the "in body"
    // mode's rule for a body start tag says.
    bool second_body = element == kBody && is_open(rules.open, kBody);
    if (!has_kind(element, kVoidElement) && !(foreign && tag.self_closing) && !second_body) {
        push_element(rules.open, {element, inside, foreign, placed});
        take_current(rules);
    }
    return placed;
}

}  // namespace tree_rules

// Applies the rules to a tag; returns whether the layout places it, and
// sets `next`, which is markup until then, to how the text after it is
// read.
inline bool
apply_content_rules(ContentRules& rules, TagToken& tag, TextContent& next)
{
    using namespace tree_rules;
    if (tag.element == nullptr)
        return rules.shows_text;
    if (in_foreign(rules)) [[unlikely]] {
        if (!ends_foreign(rules, tag))
            return apply_foreign_rules(rules, tag);
        leave_foreign(rules);
    }
    // Outside svg, its text elements are elements HTML does not know.
    if (has_kind(tag.element, kSvgOnlyElement)) {
        if (tag.element == kForeignObject && tag.closing && is_open(rules.open, kForeignObject)) {
            size_t at = find_open(rules, kForeignObject, kForeignObject, 0);
            if (at != kNotOpen) {
                bool placed = rules.open.entries[at].tag_placed;
                pop_to(rules, at);
                return placed;
            }
        }
        tag.element = nullptr;
        return rules.shows_text;
    }
    // The commonest tags first.  A phrase element whose parent shows its
    // text is shown and ends nothing: it is not kept on the stack, and its
    // end tag, with none of its name open, is placed as it stands.
    OpenElements& open = rules.open;
    uint16_t kinds = kElementKinds[element_row(tag.element)];
    bool phrase = (kinds & kStartRules) == 0;
    if (phrase)
        count_phrase(rules, tag);
    if (tag.closing) {
        if (phrase && !is_open(open, tag.element)) [[likely]]
            return rules.shows_text;
        // The end tag of the current element.
        if (open.depth > 0 && open.entries[open.depth - 1].element == tag.element) [[likely]] {
            bool placed = open.entries[open.depth - 1].tag_placed;
            pop_to(rules, open.depth - 1);
            return placed;
        }
        return apply_end_tag_rules(rules, tag);
    }
    if ((tag.attributes & (kHiddenAttribute | kStyledAttribute)) == 0 && rules.shows_text) [[likely]] {
        if (phrase)
            return true;
        // A void element that ends nothing: <br>, <img>.
        if ((kinds & (kVoidElement | kClosesP)) == kVoidElement)
            return true;
        if ((kinds & kPlainStart) != 0) {
            close_implied(rules, tag.element);
            if (rules.shows_text) [[likely]] {
                push_element(open, {tag.element, Shown::all, false, true});
                return true;
            }
        }
    }
    return apply_start_tag_rules(rules, tag, next);
}

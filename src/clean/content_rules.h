// The rules of HTML's tree builder that the layout needs: how the text
// after a start tag is read, the content of template and svg hidden, and
// </br> read as <br>.  They stand between the tokenizer and the layout.
#pragma once

#include <cstddef>

#include "tag_token.h"

struct ContentRules {
    // The content of template and svg is read but never shown; `hidden`
    // is the outermost such element open, `hidden_depth` counts it and its
    // namesakes nested in it.
    const ElementEntry* hidden = nullptr;
    size_t hidden_depth = 0;
};

inline bool
hides_content(const ContentRules& rules)
{
    return rules.hidden != nullptr;
}

inline bool
in_svg(const ContentRules& rules)
{
    return rules.hidden != nullptr && rules.hidden->content == ContentModel::foreign;
}

// How the text after a start tag of `element` is read.
inline TextContent
content_after(const ElementEntry& element)
{
    // By ContentModel: template and svg content is markup.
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

inline bool apply_content_rules(ContentRules& rules, TagToken& tag, TextContent& next);

// A tag inside template or svg content, which is never shown: it only
// counts the hidden element's nesting.  Inside svg, tags are foreign
// content and read no raw text, and one of HTML's own block or phrase
// tags ends the svg, as a browser ends it.
inline bool
apply_hidden_rules(ContentRules& rules, TagToken& tag, TextContent& next)
{
    const ElementEntry* element = tag.element;
    bool svg = in_svg(rules);
    if (svg && !tag.closing && element != nullptr && element->leaves_svg) {
        rules.hidden = nullptr;
        rules.hidden_depth = 0;
        return apply_content_rules(rules, tag, next);
    }
    if (!svg && !tag.closing && element != nullptr)
        next = content_after(*element);
    if (element != rules.hidden)
        return false;
    if (!tag.closing) {
        if (!(svg && tag.self_closing))
            ++rules.hidden_depth;
    } else if (--rules.hidden_depth == 0) {
        rules.hidden = nullptr;
    }
    return false;
}

// Applies the rules to a tag; returns whether the layout places it, and
// sets `next`, which is markup until then, to how the text after it is
// read.
inline bool
apply_content_rules(ContentRules& rules, TagToken& tag, TextContent& next)
{
    if (rules.hidden != nullptr) [[unlikely]]
        return apply_hidden_rules(rules, tag, next);
    const ElementEntry* element = tag.element;
    if (element == nullptr)
        return true;
    if (tag.closing) {
        // HTML reads </br> as <br>.
        if (element->action == Action::line_break)
            tag.closing = false;
        return true;
    }
    if (element->content == ContentModel::markup)
        return true;
    if (element->content == ContentModel::counted || element->content == ContentModel::foreign) {
        // A self-closing <svg/> is complete; a template never is.
        if (!(element->content == ContentModel::foreign && tag.self_closing)) {
            rules.hidden = element;
            rules.hidden_depth = 1;
        }
        return false;
    }
    next = content_after(*element);
    return true;
}

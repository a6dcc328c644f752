// The sink that takes the tokenizer's text and tags to the layout, through
// the tree builder's rules: hidden content never reaches it.
#pragma once

#include "clean_layout.h"
#include "content_rules.h"
#include "css_tags.h"
#include "passive_tags.h"

struct LayoutSink {
    CleanLayout* layout = nullptr;
    ContentRules rules;
    CssPage* css = nullptr;  // the page's style sheets; none when not read

    void text(const unsigned char* text, size_t size)
    {
        if (!hides_content(rules))
            layout_text(*layout, text, size);
        else if (css != nullptr && css->in_style_block) [[unlikely]]
            read_style_block(*css, text, size);
    }
    void character(char32_t cp)
    {
        if (!hides_content(rules))
            layout_char(*layout, cp);
    }
    // The '<' ends a UTF-8 sequence it follows, also when what it opens (a
    // comment, a template) places nothing that would end it.
    void markup()
    {
        if (utf8_holding(layout->decoder)) [[unlikely]]
            end_held_sequence(*layout);
    }
    TextContent tag(TagToken& tag)
    {
        if (css != nullptr && needs_styling(*css, tag)) [[unlikely]]
            return styled_tag(*css, rules, *layout, tag);
        TextContent next;
        if (apply_content_rules(rules, tag, next))
            layout_tag(*layout, tag);
        return next;
    }
    // A tag of the fast path, which has none of the attributes the rules
    // read: when the rules and the page's style sheets pass over it, it is
    // placed as tag() places it, and the text after it is markup.
    bool passive_tag(const TagToken& tag)
    {
        if ((css != nullptr && needs_styling(*css, tag)) || !passes_over(rules, tag))
            return false;
        if (rules.shows_text)
            layout_tag(*layout, tag);
        return true;
    }
    bool in_foreign_content() const { return in_foreign(rules); }
    void end()
    {
        if (css != nullptr && css->in_style_block)
            end_style_block(*css);
        finish_layout(*layout);
    }
};

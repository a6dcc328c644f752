// The sink that takes the tokenizer's text and tags to the layout, through
// the tree builder's rules: hidden content never reaches it.
#pragma once

#include "css/css_tags.h"
#include "html/content_rules.h"
#include "html/tokenizer_speed.h"
#include "layout/clean_layout.h"
#include "layout/main_scores.h"

// `speed` is the build of the machine (tokenizer_speed.h) that the text
// path takes too.
template <Speed speed>
struct LayoutSink {
    CleanLayout* layout = nullptr;
    ContentRules rules;
    CssPage* css = nullptr;      // the page's style sheets; none when not read
    MainScores* main = nullptr;  // --main's scores; none without it

    void text(const unsigned char* text, size_t size)
    {
        if (!hides_content(rules)) {
            layout_text<speed>(*layout, text, size);
            if (main != nullptr) [[unlikely]]
                score_text(*main, size);
        } else if (css != nullptr && css->in_style_block) [[unlikely]]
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
        if (utf8_holding(layout->decoder) || layout->held.holding) [[unlikely]]
            layout_markup(*layout);
    }
    TextContent tag(TagToken& tag)
    {
        if (main != nullptr) [[unlikely]]
            return scored_tag(tag);
        return placed_tag(tag);
    }
    TextContent placed_tag(TagToken& tag)
    {
        if (css != nullptr && needs_styling(*css, tag)) [[unlikely]]
            return styled_tag(*css, rules, *layout, tag);
        TextContent next;
        if (apply_content_rules(rules, tag, next))
            layout_tag(*layout, tag);
        return next;
    }
    TextContent scored_tag(TagToken& tag)
    {
        uint32_t pushes = rules.open.pushes;
        TextContent next = placed_tag(tag);
        score_tag(*main, rules.open, pushes, tag);
        return next;
    }
    bool in_foreign_content() const { return in_foreign(rules); }
    void end()
    {
        if (css != nullptr && css->in_style_block)
            end_style_block(*css);
        finish_layout(*layout);
    }
};

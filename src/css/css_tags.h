// The tags of a page whose style sheets or style attributes have rules
// for `display` or `visibility`: each start tag's style is cascaded, and
// the tree builder's rules and the layout take it.  display:none hides an
// element as the `hidden` attribute does, up to where HTML ends it;
// visibility is inherited by what is open inside.
#pragma once

#include "css/css_page.h"
#include "html/content_rules.h"
#include "layout/clean_layout.h"

// Whether a tag goes through styled_tag: every tag once the page has rules,
// before that those that may bring some.
inline bool
needs_styling(const CssPage& css, const TagToken& tag)
{
    return css.engaged || tag.styling->present != 0 ||
           (tag.element != nullptr && tag.element->styles != StyleSource::none);
}

TextContent styled_tag(CssPage& css, ContentRules& rules, CleanLayout& layout, TagToken& tag);
// Sheets given before the first tag (--main's): every tag is styled
// from the first on.
void engage_sheets(CssPage& css, ContentRules& rules);

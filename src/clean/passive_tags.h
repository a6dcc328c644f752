// The tags that change nothing but that a tag stands there: a tag of an
// element the table does not know, and a tag of a phrase element (inline,
// without an action, its content markup, no rule of the tree builder for
// its start tag) where its parent shows its text.  The fast tag path hands
// them on in a few instructions; the rules would place them the same way.
#pragma once

#include <array>
#include <cstddef>

#include "content_rules.h"

constexpr std::array<bool, kElementCount>
make_passive_elements()
{
    std::array<bool, kElementCount> passive{};
    for (size_t row = 0; row < kElementCount; ++row) {
        const ElementEntry& element = kElementTable[row];
        passive[row] = (kElementKinds[row] & kStartRules) == 0 && element.display == Display::inline_box &&
                       element.action == Action::none && element.content == ContentModel::markup;
    }
    return passive;
}

inline constexpr std::array<bool, kElementCount> kPassiveElements = make_passive_elements();

// Whether the rules pass over `tag`, a tag without the attributes they
// read: they change nothing, and the layout places it when the current
// element shows its text.  A start tag where the text is hidden is kept on
// the stack of open elements, and an end tag of an element that is open
// closes it, so neither is passed over.
inline bool
passes_over(const ContentRules& rules, const TagToken& tag)
{
    if (tag.element == nullptr)
        return true;
    if (!kPassiveElements[element_row(tag.element)] || in_foreign(rules))
        return false;
    return tag.closing ? !is_open(rules.open, tag.element) : rules.shows_text;
}

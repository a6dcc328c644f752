// The cascade for one element as its start tag is read: the rules of the
// page's sheets whose selectors match it, against the open elements
// around it, and its style attribute, decide its `display` and
// `visibility` as CSS orders them (!important, specificity, order).
#pragma once

#include <cstddef>

#include "css/css_page_index.h"
#include "css/css_sheet.h"

// The style of an element that no rule matches: its style attribute's,
// as cascade_style has it.
inline Declarations
style_attribute_alone(const Declarations& style_attribute)
{
    Declarations style;
    style.display = style_attribute.display;
    style.visibility = style_attribute.visibility;
    return style;
}

// `chain` holds the open elements, outermost first, and last the element
// whose start tag is read.
// `around` holds the keys of the elements around it.
// `siblings` holds the siblings kept before each of them.
Declarations cascade_style(const PageSheets& page, const StyledElement* chain, size_t size,
                           const SiblingViews& siblings, const AncestorBits& around, const ElementKeys& keys,
                           const Declarations& style_attribute);

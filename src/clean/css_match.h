// The cascade for one element as its start tag is read: the rules of the
// page's sheets whose selectors match it, against the open elements
// around it, and its style attribute, decide its `display` and
// `visibility` as CSS orders them (!important, specificity, order).
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "css_sheet.h"
#include "html_elements.h"

// What a selector sees of an element.
struct StyledElement {
    const ElementEntry* element = nullptr;
    std::string_view id;
    std::string_view class_names;
    bool hidden = false;
};

// `chain` holds the open elements, outermost first, and last the element
// whose start tag is read.
Declarations cascade_style(const std::vector<const StyleSheet*>& sheets, const StyledElement* chain, size_t size,
                           const Declarations& style_attribute);

// Whether the selector that starts at test `first` matches the last
// element of `chain`.
bool selector_matches(const StyleSheet& sheet, uint32_t first, const StyledElement* chain, size_t size);

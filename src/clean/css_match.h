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
    // The keys of this element and of those it stands in.
    AncestorBits ancestry;
};

// The index keys an element has: its type's, its id's, its classes', each
// once; past kMaxElementKeys the rest are not looked up.
inline constexpr size_t kMaxElementKeys = 32;
struct ElementKeys {
    uint32_t keys[kMaxElementKeys];
    size_t count = 0;
};
void element_keys(const StyledElement& element, ElementKeys& keys);

// The page's sheets, in order, and what they index.
struct PageSheets {
    std::vector<const StyleSheet*> sheets;
    KeyFilter filter;        // of every sheet's index
    bool any_other = false;  // a sheet has rules its index does not hold
};

// `chain` holds the open elements, outermost first, and last the element
// whose start tag is read.
// `around` holds the keys of the elements around it.
Declarations cascade_style(const PageSheets& page, const StyledElement* chain, size_t size, const AncestorBits& around,
                           const ElementKeys& keys, const Declarations& style_attribute);

// Whether the selector that starts at test `first` matches the last
// element of `chain`.
bool selector_matches(const StyleSheet& sheet, uint32_t first, const StyledElement* chain, size_t size);

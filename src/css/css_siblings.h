// The siblings kept before each open element, for the sibling
// combinators and the structural pseudo-classes: a record that grows by
// each start tag and forgets a level's children when their parent's next
// sibling comes, so that what comes before an element is known at its
// start tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "css/css_page_index.h"
#include "html/html_elements.h"

// What the selectors see of an open element: bounded copies of its id and
// class names.
struct TrackedElement {
    const ElementEntry* element = nullptr;
    uint32_t serial = 0;  // which element opened at its depth, by the order they opened
    bool hidden = false;
    uint8_t id_size = 0;
    uint16_t class_size = 0;
    char id[64];
    char class_names[256];
};

// The bytes of a view copied into a tracked element's bounded field.
template <size_t N, class Size>
void
copy_bounded(char (&to)[N], Size& size, std::string_view from)
{
    size_t n = from.size() < N ? from.size() : N;
    if (n > 0)
        std::memcpy(to, from.data(), n);
    size = static_cast<Size>(n);
}

// The children of one open element recorded so far.
struct SiblingLevel {
    uint32_t parent = 0;    // the parent's serial; 0 for the outermost
    bool complete = false;  // every child was recorded: positions are known
    // The children of each type of the element table, up to kMaxOfType.
    uint16_t of_type[kElementCount] = {};
};
inline constexpr uint16_t kMaxOfType = UINT16_MAX;

// The siblings kept before each open element, kKeptSiblings slots a
// level (see SiblingViews); a level's children go when its parent's next
// sibling comes.
struct SiblingRecord {
    std::vector<TrackedElement> copies;
    std::vector<StyledElement> views;
    // Kept as deep as the page has gone, so that a new level costs no
    // allocation: the first `live` hold the open elements' children.
    std::vector<SiblingLevel> levels;
    std::vector<uint32_t> children;  // of each level, those no longer kept too
    size_t live = 0;
};

// Forgets every level, before a page.
void clear_siblings(SiblingRecord& record);
// Where an element at depth `at` of the open elements `tracked` (their
// views in `chain`) stands among its siblings, before it is recorded.
void place_among_siblings(SiblingRecord& record, size_t at, const TrackedElement* tracked, const StyledElement* chain,
                          StyledElement& view);
// The element, placed by place_among_siblings, joins its level.
void record_sibling(SiblingRecord& record, size_t at, const StyledElement& view);
// What the matching reads of the record.
SiblingViews sibling_views(const SiblingRecord& record);

// The page's index of rules, as browsers keep one: every rule of the
// page's sheets by the key of its subject's id, class or type, and the
// keys an element brings to it, each looked up once.  A key whose rules
// all need ancestors that the elements around do not have goes no
// further.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "css/css_sheet.h"
#include "html/html_elements.h"

inline constexpr uint32_t kNotRecorded = UINT32_MAX;

// What a selector sees of an element.
struct StyledElement {
    const ElementEntry* element = nullptr;
    std::string_view id;
    std::string_view class_names;
    bool hidden = false;
    uint8_t states = 0;  // its checked, disabled and selected (TagAttribute bits)
    // Where it stands among its parent's children, and among those of its
    // type, from 1; 0 where that is not known.
    uint32_t position = 0;
    uint32_t type_position = 0;
    // Which child of its parent it is in the record of siblings, from 0,
    // or kNotRecorded.
    uint32_t sibling_at = kNotRecorded;
    // The keys of this element and of those it stands in.
    AncestorBits ancestry;
};

// The siblings kept before an element, while a rule needs them: the
// nearest kKeptSiblings.  Past them `+` and `~` see those alone; the
// positions the structural pseudo-classes read are counted all the same.
inline constexpr uint32_t kKeptSiblings = 8;

// The siblings kept before each open element: level L holds the children
// recorded of the element at depth L - 1 of the chain, `children[L]` of
// them so far, the last kKeptSiblings of them kept in turn in the slots
// views[L * kKeptSiblings ...].
struct SiblingViews {
    const StyledElement* views = nullptr;
    const uint32_t* children = nullptr;
    size_t levels = 0;

    const StyledElement& child(size_t level, uint32_t number) const
    {
        return views[level * kKeptSiblings + number % kKeptSiblings];
    }
    // The first child of a level that is still kept.
    uint32_t oldest_kept(size_t level) const
    {
        return children[level] > kKeptSiblings ? children[level] - kKeptSiblings : 0;
    }
};

// A rule of the page's index: its key, its sheet and the rule there, and
// the keys its ancestors must have.
struct PageIndexEntry {
    uint32_t key = 0;
    uint32_t sheet = 0;
    uint32_t rule = 0;
    uint32_t ancestor_keys[2] = {};
};

// The entries of the page's index of one key.
struct KeyRange {
    uint32_t key = 0;
    uint32_t first = 0;
    uint32_t count = 0;  // 0: a free slot
};

// The page's sheets, in order, and what they index, merged into one index.
struct PageSheets {
    std::vector<const StyleSheet*> sheets;
    std::vector<PageIndexEntry> index;  // by key
    // The index's keys, by hash, with room to spare: a power of two slots.
    std::vector<KeyRange> ranges;
    KeyFilter filter;        // of every sheet's index
    bool any_other = false;  // a sheet has rules its index does not hold
};

// Adds a sheet, after the others, to the page's sheets and their index.
void add_sheet(PageSheets& page, const StyleSheet& sheet);
// The page's last sheet has grown: its rules from `first_rule` on go into
// the index.
void add_last_sheet_rules(PageSheets& page, uint32_t first_rule);

// The index keys an element has: its type's, its id's, its classes', each
// once; past kMaxElementKeys the rest are not looked up.
inline constexpr size_t kMaxElementKeys = 32;
struct ElementKeys {
    uint32_t keys[kMaxElementKeys];
    size_t count = 0;
};
// What the keys of one class attribute's value come to, as a page's
// elements repeat the same few values: the bits they add to an
// ancestry, and those of them the page's index may hold.
struct ClassListKeys {
    // Its first and last eight bytes (of a shorter value, all of it), which
    // are all of a value of up to 16.
    uint64_t front = 0;
    uint64_t back = 0;
    uint8_t size = 0;  // 0: the entry holds nothing
    uint8_t count = 0;
    char text[64];
    uint32_t keys[6];
    AncestorBits bits;
};
// The class values a page met last, by hash; emptied whenever the page's
// index grows.
struct ClassListCache {
    static constexpr size_t kEntries = 256;
    ClassListKeys entries[kEntries];

    void clear()
    {
        for (ClassListKeys& entry : entries)
            entry.size = 0;
    }
};

// The element's keys of which the page's index has a rule that may
// match, as far as `around`, the keys of the elements around it, tell,
// go to `keys`, and all of them to `ancestry`.
void element_keys(const PageSheets& page, ClassListCache& cache, const StyledElement& element,
                  const AncestorBits& around, ElementKeys& keys, AncestorBits& ancestry);

// The entries of the page's index of a key; nullptr for none.
const KeyRange* find_range(const PageSheets& page, uint32_t key);

// Whether the elements around, by their keys, may hold the ancestors an
// entry's rule needs.
inline bool
may_have_ancestors(const PageIndexEntry& entry, const AncestorBits& around)
{
    return (entry.ancestor_keys[0] == 0 || around.has(entry.ancestor_keys[0])) &&
           (entry.ancestor_keys[1] == 0 || around.has(entry.ancestor_keys[1]));
}

// The stack of open elements, as HTML's tree builder keeps it (13.2.4.3
// The stack of open elements), for the elements of the table: what each open element lets be shown of its
// content, and what its tree-building kind is.  Its depth is bounded:
// past kMaxDepth the oldest entries are summarised by the innermost of
// them, so memory stays flat on any nesting.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "html/html_elements.h"

// What of an element's content is shown.
enum class Shown : uint8_t {
    all,
    nothing,
    svg_text,       // svg: the text of its <text> elements alone
    summary_alone,  // a closed <details>: its <summary> alone
};

struct OpenElement {
    const ElementEntry* element = nullptr;
    Shown inside = Shown::all;
    bool foreign = false;     // inside svg or math, the element included
    bool tag_placed = false;  // its start tag reached the layout
    // Set by the style sheets' rules: its text is not shown (visibility),
    // how its box is placed (a StyledBox), and where what the selectors
    // see of it is kept (0: nowhere).
    bool invisible = false;
    uint8_t box = 0;
    uint16_t style_slot = 0;
};

struct OpenElements {
    static constexpr size_t kMaxDepth = 256;
    // Summarised at once when the stack is full, so that a page that never
    // closes its elements costs one move per kSummarisedAtOnce tags.
    static constexpr size_t kSummarisedAtOnce = 64;
    OpenElement entries[kMaxDepth];
    size_t depth = 0;
    // The entries summarised, and the innermost of them: what holds
    // below the live entries.  With none, the page's body.
    size_t summarised = 0;
    OpenElement below;
    // How many live entries each element of the table has, so that the
    // search for one that is not open, the commonest, costs nothing.
    uint32_t open_count[kElementCount] = {};
    // Pushes so far: tells the style sheets' rules that a tag was pushed.
    uint32_t pushes = 0;
};

inline const OpenElement&
current_element(const OpenElements& s)
{
    return s.depth > 0 ? s.entries[s.depth - 1] : s.below;
}

constexpr size_t
element_row(const ElementEntry* element)
{
    return static_cast<size_t>(element - kElementTable);
}

inline bool
is_open(const OpenElements& s, const ElementEntry* element)
{
    return s.open_count[element_row(element)] > 0;
}

// Closes the live entries from `depth` up.
inline void
pop_elements(OpenElements& s, size_t depth)
{
    for (size_t i = depth; i < s.depth; ++i)
        --s.open_count[element_row(s.entries[i].element)];
    s.depth = depth;
}

inline void
push_element(OpenElements& s, const OpenElement& entry)
{
    if (s.depth == OpenElements::kMaxDepth) [[unlikely]] {
        constexpr size_t kDropped = OpenElements::kSummarisedAtOnce;
        for (size_t i = 0; i < kDropped; ++i)
            --s.open_count[element_row(s.entries[i].element)];
        s.below = s.entries[kDropped - 1];
        s.summarised += kDropped;
        std::memmove(s.entries, s.entries + kDropped, (s.depth - kDropped) * sizeof s.entries[0]);
        s.depth -= kDropped;
    }
    s.entries[s.depth++] = entry;
    ++s.pushes;
    ++s.open_count[element_row(entry.element)];
}

// An end tag that matches no live entry while entries are summarised
// closes one of them: their names are not kept.
inline void
close_summarised(OpenElements& s)
{
    if (s.depth > 0 || s.summarised == 0)
        return;
    if (--s.summarised == 0)
        s.below = OpenElement{};
}

// --- The tree-building kinds of the elements ----------------------------------

// A row's written kinds and those that follow from its columns: svg's text
// elements are unknown to HTML outside svg; every start tag but that of a
// phrase element has a rule of the tree builder (it is void, ends a <p> or
// what else HTML implies, changes what is shown or how the text after it
// is read); and one that has no rule beyond the end tags it implies is
// pushed as it stands.
constexpr uint16_t
derived_kinds(const ElementEntry& row)
{
    uint16_t kinds = row.tree;
    if ((kinds & (kSvgTextElement | kSvgUnrendered | kSvgHtml)) != 0)
        kinds |= kSvgOnlyElement;
    bool markup = row.content == ContentModel::markup;
    if ((kinds & (kVoidElement | kClosesP | kSvgOnlyElement | kShownByRule)) != 0 || !markup ||
        row.implied_ends != ImpliedEnds::none)
        kinds |= kStartRules;
    if ((kinds & (kVoidElement | kSvgOnlyElement | kShownByRule)) == 0 && markup)
        kinds |= kPlainStart;
    return kinds;
}

constexpr std::array<uint16_t, kElementCount>
make_element_kinds()
{
    std::array<uint16_t, kElementCount> kinds{};
    for (size_t row = 0; row < kElementCount; ++row)
        kinds[row] = derived_kinds(kElementTable[row]);
    return kinds;
}

constexpr bool
rows_write_no_derived_kind()
{
    return std::none_of(std::begin(kElementTable), std::end(kElementTable),
                        [](const ElementEntry& row) { return (row.tree & kDerivedKinds) != 0; });
}
static_assert(rows_write_no_derived_kind(), "kStartRules, kPlainStart and kSvgOnlyElement follow from the rows");

// By row: has_kind reads this, never a row's `tree` column, which lacks
// the derived kinds.
inline constexpr std::array<uint16_t, kElementCount> kElementKinds = make_element_kinds();

inline bool
has_kind(const ElementEntry* element, uint16_t kind)
{
    return element != nullptr && (kElementKinds[element_row(element)] & kind) != 0;
}

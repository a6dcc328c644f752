// The attribute names that matter to the layout, to the tree builder's
// rules or to the style of a page: a tag that has one of them is read by
// the tokenizer's states, which keep what the rules need of it.  The fast
// tag path only tells these names apart from the others, by one probe
// into a table of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html_elements.h"

inline constexpr std::string_view kFlaggedAttributes[] = {
    // Read by the rules and the layout.
    "alt",
    "color",
    "face",
    "hidden",
    "href",
    "open",
    "size",
    "start",
    // Read for a page's style and its links to style sheets.
    "class",
    "id",
    "media",
    "rel",
    "src",
    "style",
    "title",
    "type",
    "value",
};

inline constexpr size_t kShortestFlagged = 2;
inline constexpr size_t kLongestFlagged = 6;
inline constexpr unsigned kFlaggedSlotBits = 6;

constexpr size_t
flagged_slot(uint64_t packed, uint64_t multiplier)
{
    return static_cast<size_t>((packed * multiplier) >> (64 - kFlaggedSlotBits));
}

struct FlaggedTable {
    uint64_t multiplier = 0;
    std::array<uint64_t, size_t{1} << kFlaggedSlotBits> names{};  // packed, 0 for an empty slot
};

// The first multiplier of a fixed sequence that gives every name a slot of
// its own.
constexpr FlaggedTable
make_flagged_table()
{
    for (uint64_t multiplier = 0x9E3779B97F4A7C15ULL;;
         multiplier = (multiplier * 6364136223846793005ULL + 1442695040888963407ULL) | 1) {
        FlaggedTable table;
        table.multiplier = multiplier;
        bool fits = true;
        for (std::string_view name : kFlaggedAttributes) {
            uint64_t packed = pack_name(name).low;
            uint64_t& slot = table.names[flagged_slot(packed, multiplier)];
            fits = fits && slot == 0;
            slot = packed;
        }
        if (fits)
            return table;
    }
}

inline constexpr FlaggedTable kFlaggedTable = make_flagged_table();

// Whether `packed`, an attribute name of `size` bytes packed and lower-cased
// as pack_name does, is one of the flagged names.
constexpr bool
is_flagged_attribute(uint64_t packed, size_t size)
{
    if (size - kShortestFlagged > kLongestFlagged - kShortestFlagged)
        return false;
    return kFlaggedTable.names[flagged_slot(packed, kFlaggedTable.multiplier)] == packed;
}

static_assert(is_flagged_attribute(pack_name("class").low, 5));
static_assert(!is_flagged_attribute(pack_name("width").low, 5));

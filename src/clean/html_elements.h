// The elements the clean mode knows: how the tokenizer reads their content
// and how the layout places them.  An element not in the table is inline
// text that acts on nothing.  The one place that knows these names.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "packed_names.h"

// How the tokenizer reads what follows the start tag.
enum class ContentModel : uint8_t {
    markup,       // tags and text
    raw_dropped,  // raw text up to the end tag, never shown
    raw_shown,    // raw text up to the end tag, shown as text
    rcdata,       // text with character references up to the end tag
    script,       // script data, with its escape states, never shown
    plaintext,    // the rest of the file is text
    counted,      // tags and text, never shown, up to the matching end tag
    foreign,      // tags are foreign content (svg, math)
};

// Where the element's box stands.  A table's rows and sections are
// placed by their action: a row of a table nested in a cell begins no
// line.
enum class Display : uint8_t {
    inline_box,  // in the line
    block,       // begins and ends a line
    separated,   // a block set apart by one empty line
};

// What the layout does for the element beyond its box.
enum class Action : uint8_t {
    none,
    title,
    unordered_list,
    ordered_list,
    list_item,
    definition_list,
    definition_term,
    definition,
    quotation,  // blockquote: its text is indented
    preformatted,
    rule,
    line_break,
    image,
    link,
    table,
    row_group,  // tbody, thead, tfoot
    row,
    cell,
};

// The one attribute of a start tag whose value the layout needs; its name
// is in the attribute table (attribute_table.h).
enum class KeptAttribute : uint8_t { none, href, alt, start, role, data };
inline constexpr size_t kKeptAttributes = 6;  // none included

// 32 bytes, so that a row's index is its offset shifted.
struct alignas(32) ElementEntry {
    std::string_view name;
    Display display;
    Action action = Action::none;
    ContentModel content = ContentModel::markup;
    // A start tag of this element inside svg ends the svg, as HTML's tree
    // builder leaves foreign content for it.
    bool leaves_svg = false;
    KeptAttribute kept = KeptAttribute::none;
    // <style>, <link>, <base>: where the page's style sheets come from.
    bool brings_styles = false;
};

// In name order, each name once.
inline constexpr ElementEntry kElementTable[] = {
    {"a", Display::inline_box, Action::link, ContentModel::markup, false, KeptAttribute::href},
    {"address", Display::block},
    {"article", Display::block},
    {"aside", Display::block},
    {"audio", Display::inline_box},
    {"b", Display::inline_box, Action::none, ContentModel::markup, true},
    {"base", Display::inline_box, Action::none, ContentModel::markup, false, KeptAttribute::none, true},
    {"big", Display::inline_box, Action::none, ContentModel::markup, true},
    {"blockquote", Display::separated, Action::quotation, ContentModel::markup, true},
    {"body", Display::block, Action::none, ContentModel::markup, true},
    {"br", Display::inline_box, Action::line_break, ContentModel::markup, true},
    {"button", Display::inline_box},
    {"canvas", Display::inline_box},
    {"caption", Display::block},
    {"center", Display::block, Action::none, ContentModel::markup, true},
    {"clippath", Display::inline_box},
    {"code", Display::inline_box, Action::none, ContentModel::markup, true},
    {"dd", Display::block, Action::definition, ContentModel::markup, true},
    {"defs", Display::inline_box},
    {"details", Display::block},
    {"dialog", Display::block},
    {"dir", Display::separated, Action::unordered_list},
    {"div", Display::block, Action::none, ContentModel::markup, true},
    {"dl", Display::separated, Action::definition_list, ContentModel::markup, true},
    {"dt", Display::block, Action::definition_term, ContentModel::markup, true},
    {"em", Display::inline_box, Action::none, ContentModel::markup, true},
    {"embed", Display::inline_box, Action::none, ContentModel::markup, true},
    {"fieldset", Display::block},
    {"figcaption", Display::block},
    {"figure", Display::separated},
    {"font", Display::inline_box},
    {"footer", Display::block},
    {"foreignobject", Display::inline_box},
    {"form", Display::block},
    {"frameset", Display::block},
    {"h1", Display::separated, Action::none, ContentModel::markup, true},
    {"h2", Display::separated, Action::none, ContentModel::markup, true},
    {"h3", Display::separated, Action::none, ContentModel::markup, true},
    {"h4", Display::separated, Action::none, ContentModel::markup, true},
    {"h5", Display::separated, Action::none, ContentModel::markup, true},
    {"h6", Display::separated, Action::none, ContentModel::markup, true},
    {"head", Display::block, Action::none, ContentModel::markup, true},
    {"header", Display::block},
    {"hgroup", Display::block},
    {"hr", Display::separated, Action::rule, ContentModel::markup, true},
    {"i", Display::inline_box, Action::none, ContentModel::markup, true},
    {"iframe", Display::inline_box, Action::none, ContentModel::raw_dropped},
    {"img", Display::inline_box, Action::image, ContentModel::markup, true, KeptAttribute::alt},
    {"input", Display::inline_box},
    {"label", Display::inline_box},
    {"legend", Display::block},
    {"li", Display::block, Action::list_item, ContentModel::markup, true},
    {"link", Display::inline_box, Action::none, ContentModel::markup, false, KeptAttribute::none, true},
    {"listing", Display::separated, Action::preformatted, ContentModel::markup, true},
    {"main", Display::block},
    {"marker", Display::inline_box},
    {"mask", Display::inline_box},
    {"math", Display::inline_box, Action::none, ContentModel::foreign},
    {"menu", Display::separated, Action::unordered_list, ContentModel::markup, true},
    {"meta", Display::inline_box, Action::none, ContentModel::markup, true},
    {"nav", Display::block},
    {"nobr", Display::inline_box, Action::none, ContentModel::markup, true},
    {"noembed", Display::inline_box, Action::none, ContentModel::raw_dropped},
    {"noframes", Display::inline_box, Action::none, ContentModel::raw_dropped},
    {"object", Display::inline_box, Action::none, ContentModel::markup, false, KeptAttribute::data},
    {"ol", Display::separated, Action::ordered_list, ContentModel::markup, true, KeptAttribute::start},
    {"optgroup", Display::block},
    {"option", Display::block},
    {"p", Display::separated, Action::none, ContentModel::markup, true},
    {"pattern", Display::inline_box},
    {"plaintext", Display::separated, Action::preformatted, ContentModel::plaintext},
    {"pre", Display::separated, Action::preformatted, ContentModel::markup, true},
    {"rp", Display::inline_box},
    {"rt", Display::inline_box},
    {"ruby", Display::inline_box, Action::none, ContentModel::markup, true},
    {"s", Display::inline_box, Action::none, ContentModel::markup, true},
    {"script", Display::inline_box, Action::none, ContentModel::script},
    {"search", Display::block},
    {"section", Display::block},
    {"small", Display::inline_box, Action::none, ContentModel::markup, true},
    {"span", Display::inline_box, Action::none, ContentModel::markup, true},
    {"strike", Display::inline_box, Action::none, ContentModel::markup, true},
    {"strong", Display::inline_box, Action::none, ContentModel::markup, true},
    {"style", Display::inline_box, Action::none, ContentModel::raw_dropped, false, KeptAttribute::none, true},
    {"sub", Display::inline_box, Action::none, ContentModel::markup, true},
    {"summary", Display::block},
    {"sup", Display::inline_box, Action::none, ContentModel::markup, true},
    {"svg", Display::inline_box, Action::none, ContentModel::foreign},
    {"symbol", Display::inline_box},
    {"table", Display::separated, Action::table, ContentModel::markup, true, KeptAttribute::role},
    {"tbody", Display::inline_box, Action::row_group},
    {"td", Display::inline_box, Action::cell},
    {"template", Display::inline_box, Action::none, ContentModel::counted},
    {"text", Display::block},
    {"textarea", Display::inline_box, Action::preformatted, ContentModel::rcdata},
    {"textpath", Display::inline_box},
    {"tfoot", Display::inline_box, Action::row_group},
    {"th", Display::inline_box, Action::cell},
    {"thead", Display::inline_box, Action::row_group},
    {"title", Display::inline_box, Action::title, ContentModel::rcdata},
    {"tr", Display::inline_box, Action::row},
    {"tspan", Display::inline_box},
    {"tt", Display::inline_box, Action::none, ContentModel::markup, true},
    {"u", Display::inline_box, Action::none, ContentModel::markup, true},
    {"ul", Display::separated, Action::unordered_list, ContentModel::markup, true},
    {"var", Display::inline_box, Action::none, ContentModel::markup, true},
    {"video", Display::inline_box},
    {"xmp", Display::separated, Action::preformatted, ContentModel::raw_shown},
};

inline constexpr size_t kElementCount = std::size(kElementTable);

constexpr bool
element_names_are_unique()
{
    for (size_t i = 1; i < kElementCount; ++i) {
        if (!(kElementTable[i - 1].name < kElementTable[i].name))
            return false;
    }
    return true;
}
static_assert(element_names_are_unique(), "kElementTable is kept in name order, each name once");

constexpr size_t
longest_element_name()
{
    size_t longest = 0;
    for (const ElementEntry& row : kElementTable)
        longest = std::max(longest, row.name.size());
    return longest;
}

// A tag name longer than this names no element of the table.
inline constexpr size_t kLongestElementName = longest_element_name();

// Names are looked up by hashing: a name is at most 16 bytes, packed into
// two words (packed_names.h), and the multiplier of the hash is chosen,
// when this is compiled, so that no two names of the table share a slot.
// A lookup is one hash and one comparison.
inline constexpr size_t kElementSlotBits = 10;
inline constexpr size_t kElementSlots = size_t{1} << kElementSlotBits;
inline constexpr uint8_t kNoElement = 0xFF;
static_assert(kElementCount < kNoElement);

constexpr size_t
element_slot(const PackedName& name, uint64_t multiplier)
{
    uint64_t folded = name.low ^ (name.high * 0xC2B2AE3D27D4EB4FULL) ^ name.size;
    return static_cast<size_t>((folded * multiplier) >> (64 - kElementSlotBits));
}

struct ElementSlots {
    uint64_t multiplier = 0;
    std::array<uint8_t, kElementSlots> rows{};
};

constexpr ElementSlots
make_element_slots()
{
    for (uint64_t attempt = 0;; ++attempt) {
        ElementSlots slots;
        slots.multiplier = 0x9E3779B97F4A7C15ULL + 2 * attempt;
        slots.rows.fill(kNoElement);
        bool clash = false;
        for (size_t row = 0; row < kElementCount && !clash; ++row) {
            size_t slot = element_slot(pack_name(kElementTable[row].name), slots.multiplier);
            clash = slots.rows[slot] != kNoElement;
            slots.rows[slot] = static_cast<uint8_t>(row);
        }
        if (!clash)
            return slots;
    }
}

inline constexpr ElementSlots kElementSlotTable = make_element_slots();

constexpr std::array<PackedName, kElementCount>
make_packed_names()
{
    std::array<PackedName, kElementCount> names{};
    for (size_t row = 0; row < kElementCount; ++row)
        names[row] = pack_name(kElementTable[row].name);
    return names;
}

inline constexpr std::array<PackedName, kElementCount> kPackedElementNames = make_packed_names();

// The row of a packed lower-case tag name, or nullptr.
constexpr const ElementEntry*
find_packed_element(const PackedName& name)
{
    uint8_t row = kElementSlotTable.rows[element_slot(name, kElementSlotTable.multiplier)];
    if (row == kNoElement || !(kPackedElementNames[row] == name))
        return nullptr;
    return &kElementTable[row];
}

constexpr const ElementEntry*
find_element(std::string_view name)
{
    return find_packed_element(pack_name(name));
}

// Whether a row is that of `name`, by address: each name has one row.
constexpr bool
is_element(const ElementEntry* row, std::string_view name)
{
    return row != nullptr && row == find_element(name);
}

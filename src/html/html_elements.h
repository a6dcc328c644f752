// The elements the clean mode knows, one row each: every fact of an
// element that the tokenizer, the tree builder's rules, the style sheets
// and the layout read is a column of its row.  An element not in the table
// is inline text that acts on nothing.  Every set of elements the code
// tests (the kinds of open_elements.h, the lookup by name below) is derived
// from the rows when this is compiled: adding an element is adding a row.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "html/element_columns.h"
#include "html/packed_names.h"

// In name order, each name once.
inline constexpr ElementEntry kElementTable[] = {
    {.name = "a",
     .action = Action::link,
     .kept = KeptAttribute::href,
     .tree = kForeignName,
     .implied_ends = ImpliedEnds::link},
    {.name = "address", .display = Display::block, .tree = kClosesP},
    {.name = "article", .display = Display::block, .tree = kClosesP},
    {.name = "aside", .display = Display::block, .tree = kClosesP},
    {.name = "audio", .tree = kShownByRule | kFallback},
    {.name = "b", .tree = kLeavesForeign},
    {.name = "base", .styles = StyleSource::base, .tree = kVoidElement},
    {.name = "big", .tree = kLeavesForeign},
    {.name = "blockquote",
     .display = Display::separated,
     .action = Action::quotation,
     .tree = kClosesP | kLeavesForeign},
    {.name = "body", .display = Display::block, .tree = kShownByRule | kLeavesForeign},
    {.name = "br", .action = Action::line_break, .tree = kVoidElement | kLeavesForeign},
    {.name = "button"},
    {.name = "canvas", .tree = kShownByRule | kFallback},
    {.name = "caption", .display = Display::block, .action = Action::caption, .tree = kScopeElement | kTablePart},
    {.name = "center", .display = Display::block, .tree = kClosesP | kLeavesForeign},
    {.name = "clippath", .tree = kSvgUnrendered},
    {.name = "code", .tree = kLeavesForeign},
    {.name = "dd",
     .display = Display::block,
     .action = Action::definition,
     .tree = kClosesP | kLeavesForeign,
     .implied_ends = ImpliedEnds::definition},
    {.name = "defs", .tree = kSvgUnrendered},
    {.name = "details", .display = Display::block, .tree = kClosesP | kShownByRule},
    {.name = "dialog", .display = Display::block, .tree = kClosesP},
    {.name = "dir", .display = Display::separated, .action = Action::unordered_list, .tree = kClosesP},
    {.name = "div", .display = Display::block, .tree = kClosesP | kLeavesForeign},
    {.name = "dl", .display = Display::separated, .action = Action::definition_list, .tree = kClosesP | kLeavesForeign},
    {.name = "dt",
     .display = Display::block,
     .action = Action::definition_term,
     .tree = kClosesP | kLeavesForeign,
     .implied_ends = ImpliedEnds::definition},
    {.name = "em", .tree = kLeavesForeign},
    {.name = "embed", .tree = kVoidElement | kLeavesForeign},
    {.name = "fieldset", .display = Display::block, .tree = kClosesP},
    {.name = "figcaption", .display = Display::block, .tree = kClosesP},
    {.name = "figure", .display = Display::separated, .tree = kClosesP},
    {.name = "font", .tree = kForeignName},
    {.name = "footer", .display = Display::block, .tree = kClosesP},
    {.name = "foreignobject", .tree = kSvgHtml},
    {.name = "form", .display = Display::block, .tree = kClosesP},
    {.name = "frameset", .display = Display::block},
    {.name = "h1", .display = Display::separated, .tree = kClosesP | kLeavesForeign},
    {.name = "h2", .display = Display::separated, .tree = kClosesP | kLeavesForeign},
    {.name = "h3", .display = Display::separated, .tree = kClosesP | kLeavesForeign},
    {.name = "h4", .display = Display::separated, .tree = kClosesP | kLeavesForeign},
    {.name = "h5", .display = Display::separated, .tree = kClosesP | kLeavesForeign},
    {.name = "h6", .display = Display::separated, .tree = kClosesP | kLeavesForeign},
    {.name = "head", .display = Display::block, .tree = kLeavesForeign},
    {.name = "header", .display = Display::block, .tree = kClosesP},
    {.name = "hgroup", .display = Display::block, .tree = kClosesP},
    {.name = "hr",
     .display = Display::separated,
     .action = Action::rule,
     .tree = kVoidElement | kClosesP | kLeavesForeign},
    {.name = "i", .tree = kLeavesForeign},
    {.name = "iframe", .content = ContentModel::raw_dropped},
    {.name = "img", .action = Action::image, .kept = KeptAttribute::alt, .tree = kVoidElement | kLeavesForeign},
    {.name = "input", .tree = kVoidElement},
    {.name = "label"},
    {.name = "legend", .display = Display::block},
    {.name = "li",
     .display = Display::block,
     .action = Action::list_item,
     .tree = kClosesP | kLeavesForeign,
     .implied_ends = ImpliedEnds::list_item},
    {.name = "link", .styles = StyleSource::link, .tree = kVoidElement},
    {.name = "listing",
     .display = Display::separated,
     .action = Action::preformatted,
     .tree = kClosesP | kLeavesForeign},
    {.name = "main", .display = Display::block, .tree = kClosesP},
    {.name = "marker", .tree = kSvgUnrendered},
    {.name = "mask", .tree = kSvgUnrendered},
    {.name = "math", .content = ContentModel::foreign, .tree = kScopeElement | kForeignName},
    {.name = "menu",
     .display = Display::separated,
     .action = Action::unordered_list,
     .tree = kClosesP | kLeavesForeign},
    {.name = "meta", .tree = kVoidElement | kLeavesForeign},
    {.name = "nav", .display = Display::block, .tree = kClosesP},
    {.name = "nobr", .tree = kLeavesForeign},
    {.name = "noembed", .content = ContentModel::raw_dropped},
    {.name = "noframes", .content = ContentModel::raw_dropped},
    {.name = "object", .kept = KeptAttribute::data, .tree = kShownByRule | kFallback},
    {.name = "ol",
     .display = Display::separated,
     .action = Action::ordered_list,
     .kept = KeptAttribute::start,
     .tree = kClosesP | kLeavesForeign},
    {.name = "optgroup", .display = Display::block, .implied_ends = ImpliedEnds::option_group},
    {.name = "option", .display = Display::block, .implied_ends = ImpliedEnds::option},
    {.name = "p", .display = Display::separated, .tree = kClosesP | kLeavesForeign},
    {.name = "pattern", .tree = kSvgUnrendered},
    {.name = "plaintext",
     .display = Display::separated,
     .action = Action::preformatted,
     .content = ContentModel::plaintext,
     .tree = kClosesP},
    {.name = "pre", .display = Display::separated, .action = Action::preformatted, .tree = kClosesP | kLeavesForeign},
    {.name = "rp"},
    {.name = "rt"},
    {.name = "ruby", .tree = kLeavesForeign},
    {.name = "s", .tree = kLeavesForeign},
    {.name = "script", .content = ContentModel::script, .tree = kForeignName},
    {.name = "search", .display = Display::block, .tree = kClosesP},
    {.name = "section", .display = Display::block, .tree = kClosesP},
    {.name = "small", .tree = kLeavesForeign},
    {.name = "span", .tree = kLeavesForeign},
    {.name = "strike", .tree = kLeavesForeign},
    {.name = "strong", .tree = kLeavesForeign},
    {.name = "style", .content = ContentModel::raw_dropped, .styles = StyleSource::style_block, .tree = kForeignName},
    {.name = "sub", .tree = kLeavesForeign},
    {.name = "summary", .display = Display::block, .tree = kClosesP | kShownByRule},
    {.name = "sup", .tree = kLeavesForeign},
    {.name = "svg", .content = ContentModel::foreign, .tree = kScopeElement | kForeignName | kShownByRule},
    {.name = "symbol", .tree = kSvgUnrendered},
    {.name = "table",
     .display = Display::separated,
     .action = Action::table,
     .kept = KeptAttribute::role,
     .tree = kClosesP | kScopeElement | kTableScope | kTablePart | kLeavesForeign},
    {.name = "tbody", .action = Action::row_group, .tree = kTablePart, .implied_ends = ImpliedEnds::table_section},
    {.name = "td", .action = Action::cell, .tree = kScopeElement | kTablePart, .implied_ends = ImpliedEnds::cell},
    {.name = "template", .content = ContentModel::counted, .tree = kScopeElement | kTableScope | kShownByRule},
    {.name = "text", .display = Display::block, .tree = kSvgTextElement | kForeignName},
    {.name = "textarea", .action = Action::preformatted, .content = ContentModel::rcdata},
    {.name = "textpath", .tree = kSvgTextElement | kForeignName},
    {.name = "tfoot", .action = Action::row_group, .tree = kTablePart, .implied_ends = ImpliedEnds::table_section},
    {.name = "th", .action = Action::cell, .tree = kScopeElement | kTablePart, .implied_ends = ImpliedEnds::cell},
    {.name = "thead", .action = Action::row_group, .tree = kTablePart, .implied_ends = ImpliedEnds::table_section},
    {.name = "title", .action = Action::title, .content = ContentModel::rcdata, .tree = kForeignName},
    {.name = "tr", .action = Action::row, .tree = kTablePart, .implied_ends = ImpliedEnds::row},
    {.name = "tspan", .tree = kSvgTextElement | kForeignName},
    {.name = "tt", .tree = kLeavesForeign},
    {.name = "u", .tree = kLeavesForeign},
    {.name = "ul", .display = Display::separated, .action = Action::unordered_list, .tree = kClosesP | kLeavesForeign},
    {.name = "var", .tree = kLeavesForeign},
    {.name = "video", .tree = kShownByRule | kFallback},
    {.name = "xmp",
     .display = Display::separated,
     .action = Action::preformatted,
     .content = ContentModel::raw_shown,
     .tree = kClosesP},
};

// The number of rows is also the bound on row indexes: arrays kept per element, such as
// phrases_begun in ContentRules, take it as their size and grow with the table.
inline constexpr size_t kElementCount = std::size(kElementTable);

// Compares each name with the one before it. As the order is transitive, strictly rising
// neighbours prove the whole table sorted and free of repeats. The comparison is by bytes, so a
// digit sorts before a letter and a prefix before the longer name: "h6" stands before "head", and
// "s" before "script".
constexpr bool
element_names_are_unique()
{
    for (size_t i = 1; i < kElementCount; ++i) {
        // The negated less-than turns down an equal name as well as one out of order; testing for
        // a greater predecessor would let duplicates through.
        if (!(kElementTable[i - 1].name < kElementTable[i].name))
            return false;
    }
    return true;
}
// The slot search below relies on this: two rows of one name would fall into the same slot under
// every multiplier, and no attempt could succeed.
static_assert(element_names_are_unique(), "kElementTable is kept in name order, each name once");

// Taken from the rows, so that a longer name added to the table raises the limit by itself. With
// these rows it is 13, from "foreignobject", which fits the 16 bytes a packed name can hold.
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
// A power of two, so that the top bits of a hash are an index without a division. That is 1024
// slots for little more than a hundred rows: the table is kept sparse because a multiplier without
// any clash has to exist and be found in reasonable compile time.
inline constexpr size_t kElementSlots = size_t{1} << kElementSlotBits;
// Marks a slot that no row has taken. It shares the byte with the row indexes, so it must never be
// an index itself.
inline constexpr uint8_t kNoElement = 0xFF;
// Row indexes are stored in one byte. At 255 rows or more this stops the build, before an index
// could equal the marker or be cut off by the cast to uint8_t.
static_assert(kElementCount < kNoElement);

// Gives a slot from 0 to kElementSlots - 1 for any packed name, known or not, so the result can
// index the rows unchecked. Building the table and looking a name up must both go through this
// function with the same multiplier, or names would be sought in slots where they were not put.
constexpr size_t
element_slot(const PackedName& name, uint64_t multiplier)
{
    // The high word is multiplied before it is mixed in, so that equal bits in the two words do
    // not simply cancel out. Two names that folded to the same value here would clash under every
    // multiplier.
    uint64_t folded = name.low ^ (name.high * 0xC2B2AE3D27D4EB4FULL) ^ name.size;
    // The product wraps modulo 2^64, and its top 10 bits are kept, since those depend on all the
    // lower bits of the folded value. With the first multiplier tried, a folded value of 1 gives
    // slot 632 and a value of 2 gives slot 241.
    return static_cast<size_t>((folded * multiplier) >> (64 - kElementSlotBits));
}

// The rows are valid only together with the multiplier that placed them, so the two are kept and
// returned as one.
struct ElementSlots {
    uint64_t multiplier = 0;
    // The row index of the element in each slot, or kNoElement.
    std::array<uint8_t, kElementSlots> rows{};
};

// Tries one multiplier after another, placing all rows afresh each time, and returns the first
// table in which every row has a slot of its own. A new row may therefore change the multiplier
// and move every other row.
constexpr ElementSlots
make_element_slots()
{
    // There is no upper bound: the loop ends only by the return. Should no multiplier fit, the
    // compiler's limit on constant evaluation ends it with an error.
    for (uint64_t attempt = 0;; ++attempt) {
        ElementSlots slots;
        // Steps of 2 keep the multiplier odd. Multiplying by an odd number modulo 2^64 loses
        // nothing, so different folded values keep different products and can clash only in their
        // top bits.
        slots.multiplier = 0x9E3779B97F4A7C15ULL + 2 * attempt;
        // Zero is a valid index, that of the first row, so the zeroed array would look fully taken
        // without this.
        slots.rows.fill(kNoElement);
        bool clash = false;
        for (size_t row = 0; row < kElementCount && !clash; ++row) {
            size_t slot = element_slot(pack_name(kElementTable[row].name), slots.multiplier);
            // The test must come before the store, which would hide the earlier row. On a clash
            // the store still overwrites that row, but the whole attempt is then dropped.
            clash = slots.rows[slot] != kNoElement;
            slots.rows[slot] = static_cast<uint8_t>(row);
        }
        if (!clash)
            return slots;
    }
}

// Being constexpr, the search runs in the compiler; the program holds only the finished table and
// needs no set-up before the first lookup.
inline constexpr ElementSlots kElementSlotTable = make_element_slots();

// Entry i is the packed name of row i of kElementTable, so one index from the slots serves both
// arrays.
constexpr std::array<PackedName, kElementCount>
make_packed_names()
{
    std::array<PackedName, kElementCount> names{};
    for (size_t row = 0; row < kElementCount; ++row)
        names[row] = pack_name(kElementTable[row].name);
    return names;
}

// Kept beside the table so that a lookup compares packed words and need not pack or read the row's
// text.
inline constexpr std::array<PackedName, kElementCount> kPackedElementNames = make_packed_names();

// The row of a packed lower-case tag name, or nullptr.
constexpr const ElementEntry*
find_packed_element(const PackedName& name)
{
    // No probing follows: a name of the table can be in this slot and no other.
    uint8_t row = kElementSlotTable.rows[element_slot(name, kElementSlotTable.multiplier)];
    // The marker is tested first, because 255 would index past the end of the packed names. The
    // comparison is needed as well, since an unknown name may hash to a slot that a row has taken.
    if (row == kNoElement || !(kPackedElementNames[row] == name))
        return nullptr;
    // The pointer is into the one static table, so it stays valid and serves as the element's
    // identity: the tree rules compare such pointers, not names.
    return &kElementTable[row];
}

// Letter case is not folded here, and the name must fit a packed name, at most 16 bytes.
// kLongestElementName lets longer names be ruled out beforehand.
constexpr const ElementEntry*
find_element(std::string_view name)
{
    return find_packed_element(pack_name(name));
}

// Called where a name the table lacks is named: no row of that name, and
// so no constant expression.
const ElementEntry* no_row_of_that_name();

// The row of an element the code names; a name that is not in the table
// does not compile.  (A search of the rows: the sanitizers' builds take no
// comparison of a row's address with nullptr as a constant.)
consteval const ElementEntry*
element_named(std::string_view name)
{
    // The match is exact, letter case included: "foreignobject" finds its row, while
    // "foreignObject" does not compile. The linear search costs nothing at run time, as a
    // consteval function runs only in the compiler.
    for (const ElementEntry& row : kElementTable) {
        if (row.name == name)
            return &row;
    }
    // Constant evaluation judges only the path taken, so this call does no harm to names that were
    // found above.
    return no_row_of_that_name();
}

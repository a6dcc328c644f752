// The attributes that matter to the clean mode, each once, with what reads
// it: the tree builder's rules read whether a tag has it (a bit of
// TagToken::attributes), an element keeps its value for the layout (the
// `kept` column of the element table names it), the style sheets read its
// value (a StyleValue).  The tag states keep nothing of any other
// attribute; the lists, the packed names and the letter tests they use to
// tell these names from the rest are all derived from this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "html/packed_names.h"
#include "html/tag_token.h"

struct AttributeEntry {
    std::string_view name;
    uint8_t rule_bit = 0;                      // the TagAttribute the rules read, or 0
    KeptAttribute kept = KeptAttribute::none;  // the kept value it is, or none
    StyleValue sheets = kStyleValues;          // the value the sheets read, or none
};

// clang-format off
inline constexpr AttributeEntry kAttributeTable[] = {
    {.name = "alt",      .kept = KeptAttribute::alt},
    {.name = "checked",  .rule_bit = kCheckedAttribute},
    {.name = "class",    .sheets = kClassValue},
    {.name = "color",    .rule_bit = kFontStyleAttribute},
    {.name = "data",     .kept = KeptAttribute::data},
    {.name = "disabled", .rule_bit = kDisabledAttribute},
    {.name = "face",     .rule_bit = kFontStyleAttribute},
    {.name = "hidden",   .rule_bit = kHiddenAttribute},
    {.name = "href",     .kept = KeptAttribute::href, .sheets = kHrefValue},
    {.name = "id",       .sheets = kIdValue},
    {.name = "media",    .sheets = kMediaValue},
    {.name = "open",     .rule_bit = kOpenAttribute},
    {.name = "rel",      .sheets = kRelValue},
    {.name = "role",     .kept = KeptAttribute::role},
    {.name = "selected", .rule_bit = kSelectedAttribute},
    {.name = "size",     .rule_bit = kFontStyleAttribute},
    {.name = "start",    .kept = KeptAttribute::start},
    {.name = "style",    .sheets = kStyleValue},
};
// clang-format on

// An attribute name is packed into one word: past 8 bytes a name is only
// counted, and names no attribute of the table.
inline constexpr size_t kLongestPackedAttribute = 8;

constexpr bool
attribute_table_is_sound()
{
    unsigned kept_seen = 0;
    unsigned sheets_seen = 0;
    for (const AttributeEntry& row : kAttributeTable) {
        if (row.name.empty() || row.name.size() > kLongestPackedAttribute)
            return false;
        for (char ch : row.name) {
            if (ch < 'a' || ch > 'z')
                return false;
        }
        if (row.rule_bit == 0 && row.kept == KeptAttribute::none && row.sheets == kStyleValues)
            return false;  // read by nothing
        if (row.kept != KeptAttribute::none) {
            unsigned bit = 1U << static_cast<unsigned>(row.kept);
            if ((kept_seen & bit) != 0)
                return false;
            kept_seen |= bit;
        }
        if (row.sheets != kStyleValues) {
            unsigned bit = 1U << row.sheets;
            if ((sheets_seen & bit) != 0)
                return false;
            sheets_seen |= bit;
        }
    }
    return kept_seen == ((1U << kKeptAttributes) - 2) && sheets_seen == (1U << kStyleValues) - 1;
}
static_assert(attribute_table_is_sound(),
              "every attribute of the table is read, in small letters, and each kept or style value has one name");

// --- Kept values ----------------------------------------------------------------

constexpr std::string_view
kept_attribute_name(KeptAttribute kept)
{
    for (const AttributeEntry& row : kAttributeTable) {
        if (row.kept == kept && kept != KeptAttribute::none)
            return row.name;
    }
    return {};
}

// The packed name of each KeptAttribute, 0 for none.
constexpr std::array<uint64_t, kKeptAttributes>
make_kept_names()
{
    std::array<uint64_t, kKeptAttributes> names{};
    for (size_t kept = 1; kept < names.size(); ++kept)
        names[kept] = pack_name(kept_attribute_name(static_cast<KeptAttribute>(kept))).low;
    return names;
}

inline constexpr std::array<uint64_t, kKeptAttributes> kKeptAttributeNames = make_kept_names();

// --- The attributes the rules read --------------------------------------------

struct NameSpan {
    size_t shortest = 0;
    size_t longest = 0;
};

template <class Reads>
constexpr NameSpan
span_of(Reads reads)
{
    NameSpan span{kLongestPackedAttribute, 0};
    for (const AttributeEntry& row : kAttributeTable) {
        if (!reads(row))
            continue;
        span.shortest = row.name.size() < span.shortest ? row.name.size() : span.shortest;
        span.longest = row.name.size() > span.longest ? row.name.size() : span.longest;
    }
    return span;
}

constexpr bool
read_by_rules(const AttributeEntry& row)
{
    return row.rule_bit != 0;
}

constexpr bool
read_by_sheets(const AttributeEntry& row)
{
    return row.sheets != kStyleValues;
}

inline constexpr NameSpan kRuleNameSpan = span_of(read_by_rules);
inline constexpr NameSpan kSheetNameSpan = span_of(read_by_sheets);
// may_name_rule_attribute reads two letters of a name.
static_assert(kRuleNameSpan.shortest >= 2);

// Whether `size` is the size of a name that `span` holds.
constexpr bool
in_span(size_t size, NameSpan span)
{
    return size - span.shortest <= span.longest - span.shortest;
}

struct RuleName {
    uint64_t packed = 0;
    uint16_t first_two = 0;  // its first two letters
    uint8_t bit = 0;
};

inline constexpr size_t kRuleNameCount = [] {
    size_t count = 0;
    for (const AttributeEntry& row : kAttributeTable)
        count += read_by_rules(row) ? 1 : 0;
    return count;
}();

constexpr std::array<RuleName, kRuleNameCount>
make_rule_names()
{
    std::array<RuleName, kRuleNameCount> names{};
    size_t at = 0;
    for (const AttributeEntry& row : kAttributeTable) {
        if (!read_by_rules(row))
            continue;
        auto first_two = static_cast<uint16_t>(static_cast<unsigned char>(row.name[0]) << 8 |
                                               static_cast<unsigned char>(row.name.size() > 1 ? row.name[1] : 0));
        names[at++] = {pack_name(row.name).low, first_two, row.rule_bit};
    }
    return names;
}

inline constexpr std::array<RuleName, kRuleNameCount> kRuleNames = make_rule_names();

// The bit of TagToken::attributes of a packed attribute name, or 0.
inline uint8_t
attribute_bit(uint64_t name)
{
    for (const RuleName& rule : kRuleNames) {
        if (name == rule.packed)
            return rule.bit;
    }
    return 0;
}

// Whether a whole attribute name may be one that the rules read: most
// names (class, href, style, id) are told apart by their size and first
// two letters alone.
inline bool
may_name_rule_attribute(const unsigned char* name, const unsigned char* end)
{
    size_t size = static_cast<size_t>(end - name);
    if (!in_span(size, kRuleNameSpan))
        return false;
    unsigned pair = static_cast<unsigned>(lower_ascii(name[0])) << 8 | lower_ascii(name[1]);
    for (const RuleName& rule : kRuleNames) {
        if (pair == rule.first_two)
            return true;
    }
    return false;
}

// --- The attributes the style sheets read ---------------------------------------

// The bits of StyleValue by a name's size and first letter: one name at
// most has a given size and first letter.
using SheetLetters = std::array<std::array<uint8_t, 256>, kLongestPackedAttribute + 1>;

constexpr SheetLetters
make_sheet_letters()
{
    SheetLetters letters{};
    for (const AttributeEntry& row : kAttributeTable) {
        if (read_by_sheets(row))
            letters[row.name.size()][static_cast<unsigned char>(row.name[0])] |= static_cast<uint8_t>(1U << row.sheets);
    }
    return letters;
}

inline constexpr SheetLetters kSheetLetters = make_sheet_letters();

constexpr bool
sheet_letters_are_unique()
{
    for (const auto& by_letter : kSheetLetters) {
        for (uint8_t bits : by_letter) {
            if ((bits & (bits - 1)) != 0)
                return false;
        }
    }
    return true;
}
static_assert(sheet_letters_are_unique(), "no two names the style sheets read share a size and a first letter");

// The bit of a StyleValue whose name has this size and first letter, or 0.
inline unsigned
style_value_bit(size_t size, unsigned char first)
{
    return size <= kLongestPackedAttribute ? kSheetLetters[size][first] : 0;
}

// Whether a whole attribute name may be one the style sheets read now.
inline bool
may_name_style_attribute(unsigned capture, const unsigned char* name, const unsigned char* end)
{
    return (style_value_bit(static_cast<size_t>(end - name), lower_ascii(name[0])) & capture) != 0;
}

// The packed name of each StyleValue.
constexpr std::array<uint64_t, kStyleValues>
make_sheet_names()
{
    std::array<uint64_t, kStyleValues> names{};
    for (const AttributeEntry& row : kAttributeTable) {
        if (read_by_sheets(row))
            names[row.sheets] = pack_name(row.name).low;
    }
    return names;
}

inline constexpr std::array<uint64_t, kStyleValues> kSheetNames = make_sheet_names();

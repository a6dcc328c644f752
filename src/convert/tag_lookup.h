// What the bulk tag step knows about tags, derived at compile time from
// kTagTable.  It measures a lookup text (the tag text after a leading '/')
// within the first kCountedText characters of the tag text: its length up
// to its first NUL, or the number left in the block when it runs on past
// them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "byte_search.h"
#include "untag/ascii.h"
#include "untag/tag_table.h"
#include "untag/text_stream.h"

// One block of the base lanes.
constexpr unsigned kCountedText = BaseLanes::kWidth;

// The block is read at the text of a tag whose '>' is the last delivered
// character at the latest.
static_assert(kCountedText <= TextInput::kReadSlack, "the counted block must end within the slack");

// A leading '/', the longest name and one character more lie in the block,
// so a text longer than a name is never counted as long as the name.
static_assert(1 + kLongestTagName + 1 <= kCountedText, "a tag name too long for the counted block");

// The lengths of a lookup text that `row` can take, as bits: bit n for a
// text of n characters; for a prefix, every length from the name's up.
constexpr uint32_t
lengths_taken(const TagEntry& row)
{
    uint32_t compared = static_cast<uint32_t>(compared_length(row));
    return row.match == TagMatch::exact ? uint32_t{1} << compared : ~uint32_t{0} << compared;
}

// For each first character of a lookup text, the lengths at which some row
// can take it and act, counted as above (bit 16 and up: 16 and more).  One
// table for opening and one for closing tags, with links kept and without;
// a tag that no row can act on only sets closing_tag.
constexpr std::array<uint32_t, 256>
make_acting_lengths(bool closing, bool keep_urls)
{
    std::array<uint32_t, 256> table{};
    for (const TagEntry& row : kTagTable) {
        if (!tag_acts(row.acts, closing, keep_urls))
            continue;
        unsigned char first = static_cast<unsigned char>(row.name[0]);
        table[first] |= lengths_taken(row);
        table[upper_ascii(first)] |= lengths_taken(row);
    }
    return table;
}

// By [keep_urls][closing].
inline constexpr std::array<uint32_t, 256> kActingLengths[2][2] = {
    {make_acting_lengths(false, false), make_acting_lengths(true, false)},
    {make_acting_lengths(false, true), make_acting_lengths(true, true)},
};

// For each first character of a lookup text, the shortest text that can
// make dispatch_tag act, 255 for none; by [keep_urls][closing].  A tag text
// shorter than that only sets closing_tag, whatever NUL it holds.
constexpr std::array<uint8_t, 256>
shortest_acting(const std::array<uint32_t, 256>& lengths)
{
    std::array<uint8_t, 256> shortest{};
    for (size_t ch = 0; ch < 256; ++ch)
        shortest[ch] = lengths[ch] == 0 ? 255 : static_cast<uint8_t>(__builtin_ctz(lengths[ch]));
    return shortest;
}

inline constexpr std::array<uint8_t, 256> kShortestActing[2][2] = {
    {shortest_acting(kActingLengths[0][0]), shortest_acting(kActingLengths[0][1])},
    {shortest_acting(kActingLengths[1][0]), shortest_acting(kActingLengths[1][1])},
};

// The rows that can take a lookup text whose character `at` is each byte,
// bit i for row i: those whose name has that letter there in either case,
// and those whose compared name is shorter.
constexpr std::array<uint32_t, 256>
make_rows_by_letter(size_t at)
{
    std::array<uint32_t, 256> table{};
    for (size_t i = 0; i < kTagRows; ++i) {
        const TagEntry& row = kTagTable[i];
        for (size_t ch = 0; ch < 256; ++ch) {
            unsigned char letter = at < compared_length(row) ? static_cast<unsigned char>(row.name[at]) : 0;
            if (at >= compared_length(row) || ch == letter || ch == upper_ascii(letter))
                table[ch] |= uint32_t{1} << i;
        }
    }
    return table;
}

// The rows that can take a lookup text of each length, counted as above,
// bit i for row i.
constexpr std::array<uint32_t, kCountedText + 1>
make_rows_by_length()
{
    std::array<uint32_t, kCountedText + 1> table{};
    for (size_t i = 0; i < kTagRows; ++i) {
        for (unsigned length = 0; length <= kCountedText; ++length)
            table[length] |= ((lengths_taken(kTagTable[i]) >> length) & 1) << i;
    }
    return table;
}

static_assert(kTagRows <= 32, "a row of kTagTable is a bit of the row sets");
inline constexpr std::array<uint32_t, 256> kRowsByFirstLetter = make_rows_by_letter(0);
inline constexpr std::array<uint32_t, 256> kRowsBySecondLetter = make_rows_by_letter(1);
inline constexpr std::array<uint32_t, kCountedText + 1> kRowsByLength = make_rows_by_length();

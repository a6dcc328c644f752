// The clean mode's searches for the next byte that needs a decision, in
// the base lanes of byte_lanes.h (find_byte and find_either_byte are
// there).  Most runs they cross are short (an attribute value, the text
// between two tags), so they are inline.  None reads at or past `end`.
#pragma once

#include <cstddef>
#include <cstdint>

#include "html/html_chars.h"
#include "untag/byte_lanes.h"

// The first byte from `p` on of the tag byte kinds in `kStops`, or `end`.
// The vector compares take every byte up to the blank for white space; a
// control character found so is looked at again one byte at a time.
template <uint8_t kStops, class Lanes = BaseLanes>
[[gnu::always_inline]] inline const unsigned char*
find_tag_byte(const unsigned char* p, const unsigned char* end)
{
    if constexpr (Lanes::kVector) {
        auto stops = [](auto bytes, const unsigned char*) {
            auto hits = [&](char ch) { return Lanes::equal(bytes, Lanes::splat(ch)); };
            auto found = Lanes::none();
            if constexpr ((kStops & kSpaceByte) != 0)
                found = Lanes::at_most(bytes, ' ');
            if constexpr ((kStops & kSlashByte) != 0)
                found = Lanes::either(found, hits('/'));
            if constexpr ((kStops & kGreaterByte) != 0)
                found = Lanes::either(found, hits('>'));
            if constexpr ((kStops & kEqualsByte) != 0)
                found = Lanes::either(found, hits('='));
            if constexpr ((kStops & kAmpersandByte) != 0)
                found = Lanes::either(found, hits('&'));
            return Lanes::mask(found);
        };
        if (const unsigned char* hit = first_stop_in_blocks<Lanes>(p, end, stops)) {
            if ((kTagBytes[*hit] & kStops) != 0)
                return hit;
            p = hit;
        }
    }
    while (p < end && (kTagBytes[*p] & kStops) == 0)
        ++p;
    return p;
}

// The end of the words from `text` on, with single blanks between them: a
// blank belongs to them only when a word byte follows it.  `text` is a
// word byte.
template <class Lanes = BaseLanes>
[[gnu::always_inline]] inline const unsigned char*
end_of_words(const unsigned char* text, const unsigned char* end)
{
    if constexpr (Lanes::kVector) {
        // A block at a time, each byte with the byte after it.
        auto word_bytes = [](auto bytes) { return Lanes::mask(in_range<Lanes>(bytes, 0x21, 0x7E)); };
        auto stops = [&](auto here, const unsigned char* at) {
            uint32_t blanks = Lanes::mask(Lanes::equal(here, Lanes::splat(' ')));
            return ~(word_bytes(here) | (blanks & word_bytes(Lanes::load(at + 1)))) & Lanes::kAllLanes;
        };
        if (const unsigned char* hit = first_stop_in_blocks<Lanes, 1>(text, end, stops))
            return hit;
    }
    for (;;) {
        while (text < end && is_word_byte(*text))
            ++text;
        if (end - text < 2 || text[0] != ' ' || !is_word_byte(text[1]))
            return text;
        text += 2;
    }
}

// The end of the run of printable ASCII and TABs from `text` on, which
// preformatted text writes as it stands.
template <class Lanes = BaseLanes>
[[gnu::always_inline]] inline const unsigned char*
end_of_plain_text(const unsigned char* text, const unsigned char* end)
{
    if constexpr (Lanes::kVector) {
        auto stops = [](auto bytes, const unsigned char*) {
            auto plain = Lanes::either(in_range<Lanes>(bytes, ' ', 0x7E), Lanes::equal(bytes, Lanes::splat('\t')));
            return ~Lanes::mask(plain) & Lanes::kAllLanes;
        };
        if (const unsigned char* hit = first_stop_in_blocks<Lanes>(text, end, stops))
            return hit;
    }
    while (text < end && (is_word_byte(*text) || *text == ' ' || *text == '\t'))
        ++text;
    return text;
}

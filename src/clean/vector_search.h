// The clean mode's searches for the next byte that needs a decision,
// sixteen bytes at a time where SSE2 is there, one at a time elsewhere.
// Most runs they cross are short (an attribute value, the text between two
// tags), so they are inline.  None reads at or past `end`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "html_chars.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__SSE2__)
inline __m128i
load16(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

inline unsigned
mask16(__m128i hits)
{
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

// The bytes of `bytes` from `low` to `high`, both included.
inline __m128i
in_range(__m128i bytes, char low, char high)
{
    return _mm_and_si128(_mm_cmpeq_epi8(_mm_max_epu8(bytes, _mm_set1_epi8(low)), bytes),
                         _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(high)), bytes));
}
#endif

// The first byte `ch` in [p, end), or `end`.
inline const unsigned char*
find_byte(const unsigned char* p, const unsigned char* end, unsigned char ch)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(ch));
    for (; end - p >= 16; p += 16) {
        unsigned hits = mask16(_mm_cmpeq_epi8(load16(p), wanted));
        if (hits != 0)
            return p + __builtin_ctz(hits);
    }
    for (; p < end; ++p) {
        if (*p == ch)
            return p;
    }
    return end;
#else
    const void* found = std::memchr(p, ch, static_cast<size_t>(end - p));
    return found != nullptr ? static_cast<const unsigned char*>(found) : end;
#endif
}

// The first byte `a` or `b` in [p, end), or `end`.
inline const unsigned char*
find_either_byte(const unsigned char* p, const unsigned char* end, unsigned char a, unsigned char b)
{
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(static_cast<char>(a));
    const __m128i second = _mm_set1_epi8(static_cast<char>(b));
    for (; end - p >= 16; p += 16) {
        __m128i bytes = load16(p);
        unsigned hits = mask16(_mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second)));
        if (hits != 0)
            return p + __builtin_ctz(hits);
    }
#endif
    for (; p < end; ++p) {
        if (*p == a || *p == b)
            return p;
    }
    return end;
}

// The first byte from `p` on of the tag byte kinds in `kStops`, or `end`.
// The vector compares take every byte up to the blank for white space; a
// control character found so is looked at again one byte at a time.
template <uint8_t kStops>
[[gnu::always_inline]] inline const unsigned char*
find_tag_byte(const unsigned char* p, const unsigned char* end)
{
#if defined(__SSE2__)
    auto hits = [](__m128i bytes, char ch) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(ch)); };
    for (; end - p >= 16; p += 16) {
        __m128i bytes = load16(p);
        __m128i found = _mm_setzero_si128();
        if constexpr ((kStops & kSpaceByte) != 0)
            found = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(' ')), bytes);
        if constexpr ((kStops & kSlashByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '/'));
        if constexpr ((kStops & kGreaterByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '>'));
        if constexpr ((kStops & kEqualsByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '='));
        if constexpr ((kStops & kAmpersandByte) != 0)
            found = _mm_or_si128(found, hits(bytes, '&'));
        unsigned mask = mask16(found);
        if (mask != 0) {
            p += __builtin_ctz(mask);
            if ((kTagBytes[*p] & kStops) != 0)
                return p;
            break;
        }
    }
#endif
    while (p < end && (kTagBytes[*p] & kStops) == 0)
        ++p;
    return p;
}

// The end of the words from `text` on, with single blanks between them: a
// blank belongs to them only when a word byte follows it.  `text` is a
// word byte.
inline const unsigned char*
end_of_words(const unsigned char* text, const unsigned char* end)
{
#if defined(__SSE2__)
    // Sixteen bytes at a time, each with the byte after it.
    const __m128i blank = _mm_set1_epi8(' ');
    auto word_bytes = [](__m128i bytes) { return mask16(in_range(bytes, 0x21, 0x7E)); };
    while (end - text > 16) {
        __m128i here = load16(text);
        unsigned blanks = mask16(_mm_cmpeq_epi8(here, blank));
        unsigned stops = ~(word_bytes(here) | (blanks & word_bytes(load16(text + 1)))) & 0xFFFF;
        if (stops != 0)
            return text + __builtin_ctz(stops);
        text += 16;
    }
#endif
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
inline const unsigned char*
end_of_plain_text(const unsigned char* text, const unsigned char* end)
{
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t');
    for (; end - text >= 16; text += 16) {
        __m128i bytes = load16(text);
        unsigned stops = ~mask16(_mm_or_si128(in_range(bytes, ' ', 0x7E), _mm_cmpeq_epi8(bytes, tab))) & 0xFFFF;
        if (stops != 0)
            return text + __builtin_ctz(stops);
    }
#endif
    while (text < end && (is_word_byte(*text) || *text == ' ' || *text == '\t'))
        ++text;
    return text;
}

// Finding the next byte of one value in the clean mode's states.  Most
// runs it crosses are short (an attribute value, the text between two
// tags), so it is inline, sixteen bytes at a time where SSE2 is there.
// It reads nothing at or past `end`.
#pragma once

#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The first byte `ch` in [p, end), or `end`.
inline const unsigned char*
find_byte(const unsigned char* p, const unsigned char* end, unsigned char ch)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(ch));
    for (; end - p >= 16; p += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)));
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
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i found = _mm_or_si128(_mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(bytes, second));
        unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(found));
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

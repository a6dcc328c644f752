// Lanes: the bytes that one vector compares at once, as a type for each
// width, and the searches of both modes written once over them.  Every
// build has the base lanes: SSE2 on x86, one byte at a time elsewhere.  On
// x86 the AVX2 lanes compare 32 bytes at a time; only a function built for
// AVX2 may use them, chosen when the run starts (processor_has_avx2).
//
// A lane type gives `kWidth`; equal_mask and either_mask, whose bit i is
// set when byte i of the block at `p` is `ch`, or either of two (the
// masks of one block load its bytes once); and `kVector`, whether it has
// copy (a block, loaded whole before it is stored) and the vector
// operations: load, splat, equal, either (or), both (and), at_most and
// at_least (unsigned), none and mask.  A template over the AVX2 lanes that
// is not built for AVX2 itself may use only the operations that take no
// vector and give none (the masks and copy): a vector may not cross a call
// from a function built without AVX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__GNUC__) && defined(__x86_64__)
#define UNTAG_AVX2_LANES 1
#include <immintrin.h>
#endif

struct ScalarLanes {
    static constexpr size_t kWidth = 16;
    static constexpr bool kVector = false;

    static uint32_t equal_mask(const unsigned char* p, char ch) { return either_mask(p, ch, ch); }
    static uint32_t either_mask(const unsigned char* p, char a, char b)
    {
        uint32_t mask = 0;
        for (size_t i = 0; i < kWidth; ++i) {
            char byte = static_cast<char>(p[i]);
            mask |= static_cast<uint32_t>(byte == a || byte == b) << i;
        }
        return mask;
    }
};

// The constants of vector lanes `kBytes` wide; `kAllLanes` is the mask
// of a whole block.
template <size_t kBytes>
struct VectorWidth {
    static constexpr size_t kWidth = kBytes;
    static constexpr bool kVector = true;
    static constexpr uint32_t kAllLanes = static_cast<uint32_t>((uint64_t{1} << kBytes) - 1);
};

#if defined(__SSE2__)
struct Sse2Lanes : VectorWidth<16> {
    using Vector = __m128i;

    static Vector load(const unsigned char* p) { return _mm_loadu_si128(reinterpret_cast<const Vector*>(p)); }
    static Vector splat(char ch) { return _mm_set1_epi8(ch); }
    static Vector equal(Vector a, Vector b) { return _mm_cmpeq_epi8(a, b); }
    static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
    static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
    static Vector at_most(Vector v, char high) { return _mm_cmpeq_epi8(_mm_min_epu8(v, splat(high)), v); }
    static Vector at_least(Vector v, char low) { return _mm_cmpeq_epi8(_mm_max_epu8(v, splat(low)), v); }
    static Vector none() { return _mm_setzero_si128(); }
    static uint32_t mask(Vector v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

    static void copy(unsigned char* to, const unsigned char* from)
    {
        _mm_storeu_si128(reinterpret_cast<Vector*>(to), load(from));
    }
    static uint32_t equal_mask(const unsigned char* p, char ch) { return mask(equal(load(p), splat(ch))); }
    static uint32_t either_mask(const unsigned char* p, char a, char b)
    {
        Vector bytes = load(p);
        return mask(either(equal(bytes, splat(a)), equal(bytes, splat(b))));
    }
};
using BaseLanes = Sse2Lanes;
#else
using BaseLanes = ScalarLanes;
#endif

#if UNTAG_AVX2_LANES
// Inlined only into a function built for AVX2.
struct Avx2Lanes : VectorWidth<32> {
    using Vector = __m256i;

    [[gnu::target("avx2")]] static Vector load(const unsigned char* p)
    {
        return _mm256_loadu_si256(reinterpret_cast<const Vector*>(p));
    }
    [[gnu::target("avx2")]] static Vector splat(char ch) { return _mm256_set1_epi8(ch); }
    [[gnu::target("avx2")]] static Vector equal(Vector a, Vector b) { return _mm256_cmpeq_epi8(a, b); }
    [[gnu::target("avx2")]] static Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
    [[gnu::target("avx2")]] static Vector both(Vector a, Vector b) { return _mm256_and_si256(a, b); }
    [[gnu::target("avx2")]] static Vector at_most(Vector v, char high)
    {
        return _mm256_cmpeq_epi8(_mm256_min_epu8(v, splat(high)), v);
    }
    [[gnu::target("avx2")]] static Vector at_least(Vector v, char low)
    {
        return _mm256_cmpeq_epi8(_mm256_max_epu8(v, splat(low)), v);
    }
    [[gnu::target("avx2")]] static Vector none() { return _mm256_setzero_si256(); }
    [[gnu::target("avx2")]] static uint32_t mask(Vector v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }

    [[gnu::target("avx2")]] static void copy(unsigned char* to, const unsigned char* from)
    {
        _mm256_storeu_si256(reinterpret_cast<Vector*>(to), load(from));
    }
    [[gnu::target("avx2")]] static uint32_t equal_mask(const unsigned char* p, char ch)
    {
        return mask(equal(load(p), splat(ch)));
    }
    [[gnu::target("avx2")]] static uint32_t either_mask(const unsigned char* p, char a, char b)
    {
        Vector bytes = load(p);
        return mask(either(equal(bytes, splat(a)), equal(bytes, splat(b))));
    }
};

// Whether this processor runs the AVX2 builds (with BMI and BMI2, which
// the exact mode's scan is built with as well); asked once.
inline bool
processor_has_avx2()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
    }();
    return has;
}
#endif

// Whether a run that may take the AVX2 builds takes them: the processor
// has AVX2 and the run has not chosen the base lanes
// (RunState::base_lanes_only, as the tests check the base builds too).
inline bool
use_avx2_lanes(bool base_lanes_only)
{
#if UNTAG_AVX2_LANES
    return !base_lanes_only && processor_has_avx2();
#else
    (void)base_lanes_only;
    return false;
#endif
}

// The bytes of `v` from `low` to `high`, both included.
template <class Lanes>
[[gnu::always_inline]] inline typename Lanes::Vector
in_range(typename Lanes::Vector v, char low, char high)
{
    return Lanes::both(Lanes::at_least(v, low), Lanes::at_most(v, high));
}

// The first byte from `p` on whose bit `stops(block)` sets, looking at the
// blocks that lie whole before `end` less `kAfter` bytes; nullptr when none
// of them holds one, with `p` at the first byte not looked at.
template <class Lanes, size_t kAfter = 0, class Stops>
[[gnu::always_inline]] inline const unsigned char*
first_stop_in_blocks(const unsigned char*& p, const unsigned char* end, Stops stops)
{
    constexpr ptrdiff_t kBlock = static_cast<ptrdiff_t>(Lanes::kWidth + kAfter);
    for (; end - p >= kBlock; p += Lanes::kWidth) {
        uint32_t mask = stops(Lanes::load(p), p);
        if (mask != 0)
            return p + __builtin_ctz(mask);
    }
    return nullptr;
}

// The first byte `ch` in [p, end), or `end`.
template <class Lanes = BaseLanes>
[[gnu::always_inline]] inline const unsigned char*
find_byte(const unsigned char* p, const unsigned char* end, unsigned char ch)
{
    if constexpr (Lanes::kVector) {
        const auto wanted = Lanes::splat(static_cast<char>(ch));
        auto stops = [&](auto bytes, const unsigned char*) { return Lanes::mask(Lanes::equal(bytes, wanted)); };
        if (const unsigned char* hit = first_stop_in_blocks<Lanes>(p, end, stops))
            return hit;
        for (; p < end; ++p) {
            if (*p == ch)
                return p;
        }
        return end;
    } else {
        const void* found = std::memchr(p, ch, static_cast<size_t>(end - p));
        return found != nullptr ? static_cast<const unsigned char*>(found) : end;
    }
}

// The first byte `a` or `b` in [p, end), or `end`.
template <class Lanes = BaseLanes>
[[gnu::always_inline]] inline const unsigned char*
find_either_byte(const unsigned char* p, const unsigned char* end, unsigned char a, unsigned char b)
{
    if constexpr (Lanes::kVector) {
        const auto first = Lanes::splat(static_cast<char>(a));
        const auto second = Lanes::splat(static_cast<char>(b));
        auto stops = [&](auto bytes, const unsigned char*) {
            return Lanes::mask(Lanes::either(Lanes::equal(bytes, first), Lanes::equal(bytes, second)));
        };
        if (const unsigned char* hit = first_stop_in_blocks<Lanes>(p, end, stops))
            return hit;
    }
    for (; p < end; ++p) {
        if (*p == a || *p == b)
            return p;
    }
    return end;
}

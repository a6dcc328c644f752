// Searching the input buffer for the bytes that need a decision, a window
// at a time, in the lanes of byte_lanes.h: on x86 the scan has a second
// build for processors with AVX2 (see scanner.cpp), which classifies its
// windows 32 bytes at a time.
//
// The loads may reach up to a window's size into the slack after the
// delivered characters (TextInput::kReadSlack): the '<' there is a special
// byte that ends every scan, and the slack holds no '>'.
#pragma once

#include <cstddef>
#include <cstdint>

#include "untag/byte_lanes.h"
#include "untag/convert.h"
#include "untag/text_stream.h"

// The bytes that one window holds: the bit masks of a window are 64 bits.
constexpr size_t kWindowSize = 64;

static_assert(TextInput::kReadSlack >= kWindowSize,
              "a window loaded at the end of the delivered characters must lie in the slack");

// What the window of 64 bytes from `start` holds: bit i of `markup` is set
// when byte i is a '<' or a '&', of `line_ends` when it is an LF, of
// `tag_ends` when it is a '>'.
struct Window {
    const unsigned char* start;
    uint64_t markup;
    uint64_t line_ends;
    uint64_t tag_ends;
};

// Always inlined, into `classify` of the lanes, where their own functions
// can be inlined.
template <class Lanes>
[[gnu::always_inline]] inline Window
classify_window(const unsigned char* p)
{
    static_assert(kWindowSize % Lanes::kWidth == 0, "a window must be whole blocks of lanes");
    Window w{p, 0, 0, 0};
    for (size_t at = 0; at < kWindowSize; at += Lanes::kWidth) {
        w.markup |= static_cast<uint64_t>(Lanes::either_mask(p + at, '<', '&')) << at;
        w.line_ends |= static_cast<uint64_t>(Lanes::equal_mask(p + at, static_cast<char>(kLf))) << at;
        w.tag_ends |= static_cast<uint64_t>(Lanes::equal_mask(p + at, '>')) << at;
    }
    return w;
}

// classify_window built for the lanes' processor.
inline Window
classify(BaseLanes, const unsigned char* p)
{
    return classify_window<BaseLanes>(p);
}

#if UNTAG_AVX2_LANES
[[gnu::target("avx2")]] inline Window
classify(Avx2Lanes, const unsigned char* p)
{
    return classify_window<Avx2Lanes>(p);
}
#endif

// The bits below the lowest set bit of `mask`; all of them for 0.
inline uint64_t
below_first(uint64_t mask)
{
    return (mask - 1) & ~mask;
}

// The characters that a tag step takes from the buffer after the '<' at
// `text` - 1, when none of the first `clear` of them is a '>': up to and
// including the '>', or 256 when there is no '>' among the first 256.  0
// when the buffer ends before either.
inline size_t
long_tag_length(const unsigned char* text, size_t clear, const unsigned char* limit)
{
    size_t available = static_cast<size_t>(limit - text);
    size_t scan = available < kTagBufferSize ? available : kTagBufferSize;
    for (size_t at = clear; at < scan; at += BaseLanes::kWidth) {
        uint32_t mask = BaseLanes::equal_mask(text + at, '>');
        if (mask != 0) {
            size_t hit = at + static_cast<size_t>(__builtin_ctz(mask));
            if (hit < scan)
                return hit + 1;
            break;
        }
    }
    return available >= kTagBufferSize ? kTagBufferSize : 0;
}

// The characters that a tag step takes from the buffer after the '<' at
// byte `at` of the window `w`: up to and including the '>', or 256 when
// there is no '>' among the first 256.  0 when the buffer ends before
// either.
inline size_t
tag_length(const Window& w, size_t at, const unsigned char* limit)
{
    size_t start = at + 1;
    uint64_t ends = start < kWindowSize ? w.tag_ends >> start : 0;
    if (ends != 0)
        return static_cast<size_t>(__builtin_ctzll(ends)) + 1;
    return long_tag_length(w.start + start, kWindowSize - start, limit);
}

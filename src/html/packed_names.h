// Names packed into words: a tag's or an attribute's name, its first 16
// bytes lower-cased in two little-endian words, so that the tokenizer
// compares a name it reads with a known one as integers.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "html/html_chars.h"

struct PackedName {
    uint64_t low = 0;
    uint64_t high = 0;
    size_t size = 0;
    bool operator==(const PackedName&) const = default;
};

constexpr PackedName
pack_name(std::string_view name)
{
    PackedName packed;
    packed.size = name.size();
    for (size_t i = 0; i < name.size() && i < 16; ++i) {
        uint64_t byte = static_cast<unsigned char>(name[i]);
        if (i < 8)
            packed.low |= byte << (8 * i);
        else
            packed.high |= byte << (8 * (i - 8));
    }
    return packed;
}

// Eight bytes with 'A' to 'Z' made 'a' to 'z', all at once.
constexpr uint64_t
lower_packed(uint64_t bytes)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = kOnes * 0x80;
    uint64_t low_seven = bytes & ~kHigh;
    uint64_t from_a = low_seven + kOnes * (0x80 - 'A');
    uint64_t past_z = low_seven + kOnes * (0x80 - 'Z' - 1);
    uint64_t upper = (from_a ^ past_z) & ~bytes & kHigh;
    return bytes | (upper >> 2);
}
static_assert(lower_packed(0x5A41405B7A61C1DAULL) == 0x7A61405B7A61C1DAULL);

// The first `size` bytes, at most 8, packed into a word as pack_name does,
// lower-cased.  `readable` bytes from `bytes` on may be read.
inline uint64_t
load_packed(const unsigned char* bytes, size_t size, size_t readable)
{
    uint64_t packed = 0;
    if (std::endian::native == std::endian::little && readable >= 8) {
        std::memcpy(&packed, bytes, 8);
        if (size < 8)
            packed &= (uint64_t{1} << (8 * size)) - 1;
    } else {
        for (size_t i = size; i-- > 0;)
            packed = packed << 8 | bytes[i];
    }
    return lower_packed(packed);
}

// Adds the bytes of [bytes, end) to a packed name of `size` bytes, as far as
// `capacity` (8 or 16) bytes reach; past it a name is only counted.
inline void
append_packed(uint64_t* words, size_t& size, size_t capacity, const unsigned char* bytes, const unsigned char* end)
{
    size_t at = size;
    for (const unsigned char* p = bytes; p < end && at < capacity; ++p, ++at)
        words[at / 8] |= uint64_t{lower_ascii(*p)} << (8 * (at % 8));
    size += static_cast<size_t>(end - bytes);
}

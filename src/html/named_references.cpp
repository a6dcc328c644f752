// The longest of HTML's named character references that a text begins
// with, by a binary search of the names (reference_table, generated in
// ascii_tables.cpp) narrowed a byte at a time.
#include <cstddef>
#include <string_view>

#include "text/ascii_tables.h"

using namespace reference_table;

namespace {

std::string_view
reference_name(std::size_t i)
{
    return std::string_view(kNamePool + kNameOffsets[i], kNameOffsets[i + 1] - kNameOffsets[i]);
}

// Byte k of name i, or -1 past its end: the order of the names.
int
name_byte(std::size_t i, std::size_t k)
{
    const std::string_view name = reference_name(i);
    return k < name.size() ? static_cast<unsigned char>(name[k]) : -1;
}

// The first name of [low, high), names in the order of their byte k, whose
// byte k is not below `byte` (kAbove: is above it).
template <bool kAbove>
std::size_t
name_bound(std::size_t low, std::size_t high, std::size_t k, int byte)
{
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if (kAbove ? name_byte(middle, k) <= byte : name_byte(middle, k) < byte)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

}  // namespace

NamedMatch
match_named_reference(const char* text, std::size_t size)
{
    // [first, last) holds the names that begin with the k bytes of text
    // before byte k; of these, a name of exactly those bytes comes first.
    NamedMatch match{};
    std::size_t first = 0;
    std::size_t last = kNameCount;
    for (std::size_t k = 0; k < size && k < kLongestReferenceName; ++k) {
        const int byte = static_cast<unsigned char>(text[k]);
        const std::size_t first_of_byte = name_bound<false>(first, last, k, byte);
        last = name_bound<true>(first_of_byte, last, k, byte);
        first = first_of_byte;
        if (first == last)
            break;
        if (reference_name(first).size() == k + 1)
            match = {k + 1, kNameChars[first][0], kNameChars[first][1]};
    }
    return match;
}

// The Encoding Standard's "get an encoding": a label to its encoding, by a
// binary search of kEncodingLabels (encoding_tables.cpp).
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "encoding_tables.h"

namespace {

constexpr bool
is_label_blank(char ch)
{
    return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

constexpr unsigned char
ascii_lower(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    return (byte >= 'A' && byte <= 'Z') ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The order of `label` (lower case) against `key` with its ASCII capitals
// made small, byte by byte: below 0, 0 or above 0.
int
compare_label(std::string_view label, std::string_view key)
{
    const size_t common = std::min(label.size(), key.size());
    for (size_t i = 0; i < common; ++i) {
        const int difference = static_cast<int>(static_cast<unsigned char>(label[i])) - ascii_lower(key[i]);
        if (difference != 0)
            return difference;
    }
    return label.size() < key.size() ? -1 : (label.size() > key.size() ? 1 : 0);
}

}  // namespace

bool
encoding_for_label(std::string_view label, Encoding& encoding)
{
    while (!label.empty() && is_label_blank(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && is_label_blank(label.back()))
        label.remove_suffix(1);
    if (label.empty())
        return false;
    const EncodingLabel* end = kEncodingLabels + kEncodingLabelCount;
    const EncodingLabel* found = std::lower_bound(
        kEncodingLabels, end, label,
        [](const EncodingLabel& entry, std::string_view key) { return compare_label(entry.label, key) < 0; });
    if (found == end || compare_label(found->label, label) != 0)
        return false;
    encoding = found->encoding;
    return true;
}

// The Encoding Standard's "get an encoding": a label to its encoding, by a
// binary search of kEncodingLabels (encoding_tables.cpp).
#include <algorithm>
#include <cstddef>
#include <string_view>

#include "encoding/encoding_tables.h"

namespace {

constexpr bool
is_label_blank(char ch)
{
    return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

}  // namespace

// `encoding` is written only on success, so a caller's value survives an unknown label.
bool
encoding_for_label(std::string_view label, Encoding& encoding)
{
    while (!label.empty() && is_label_blank(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && is_label_blank(label.back()))
        label.remove_suffix(1);
    // This check must come before the copy: it keeps the loop below within `lowered`. A label of
    // 20 bytes after trimming could match no entry anyway.
    if (label.empty() || label.size() > kLongestEncodingLabel)
        return false;
    char lowered[kLongestEncodingLabel];
    // Only ASCII capitals change, whatever the locale, to match the table's lower-case labels:
    // "UTF-8" becomes "utf-8".
    for (size_t i = 0; i < label.size(); ++i)
        lowered[i] = (label[i] >= 'A' && label[i] <= 'Z') ? static_cast<char>(label[i] + ('a' - 'A')) : label[i];
    const std::string_view key(lowered, label.size());
    const EncodingLabel* end = kEncodingLabels + kEncodingLabelCount;
    const EncodingLabel* found = std::lower_bound(
        kEncodingLabels, end, key, [](const EncodingLabel& entry, std::string_view k) { return entry.label < k; });
    // The search gives the first label not below the key, which may be a different one, or `end`,
    // which must not be read.
    if (found == end || found->label != key)
        return false;
    encoding = found->encoding;
    return true;
}

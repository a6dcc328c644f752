#include "html/reference_memo.h"

#include <cstdint>
#include <cstring>

namespace {

// Names up to this long are remembered; the few longer ones are looked up.
constexpr size_t kLongestRemembered = 24;

// Two slots per hash, the one met last first; a name new to its pair
// pushes out the one met before.  The match is a pure function of the
// bytes read, so a slot is always right when it holds the same bytes.
struct MemoSlot {
    char name[kLongestRemembered];
    uint8_t size = 0;  // 0: empty (a name has at least one byte)
    uint8_t match_size = 0;
    char32_t first = 0;
    char32_t second = 0;
};

constexpr size_t kPairBits = 12;
MemoSlot slots[size_t{2} << kPairBits];

size_t
pair_of(const char* text, size_t size)
{
    uint32_t hash = 2166136261U;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619U;
    return 2 * ((hash ^ (hash >> kPairBits)) & ((size_t{1} << kPairBits) - 1));
}

bool
holds(const MemoSlot& slot, const char* text, size_t size)
{
    return slot.size == size && std::memcmp(slot.name, text, size) == 0;
}

NamedMatch
match_of(const MemoSlot& slot)
{
    return {slot.match_size, slot.first, slot.second};
}

}  // namespace

NamedMatch
remembered_named_match(const char* text, std::size_t size)
{
    // Bytes past the longest name never change the match.
    if (size > kLongestReferenceName)
        size = kLongestReferenceName;
    // A name without its ';' (the bytes read up to a blank, say) matches a
    // legacy name or none, so that it shares the slot of its first bytes.
    if (size > kLongestLegacyName && std::memchr(text, ';', size) == nullptr)
        size = kLongestLegacyName;
    if (size == 0 || size > kLongestRemembered)
        return match_named_reference(text, size);
    MemoSlot* pair = &slots[pair_of(text, size)];
    if (holds(pair[0], text, size))
        return match_of(pair[0]);
    if (holds(pair[1], text, size))
        return match_of(pair[1]);
    NamedMatch match = match_named_reference(text, size);
    pair[1] = pair[0];
    std::memcpy(pair[0].name, text, size);
    pair[0].size = static_cast<uint8_t>(size);
    pair[0].match_size = static_cast<uint8_t>(match.size);
    pair[0].first = match.first;
    pair[0].second = match.second;
    return match;
}

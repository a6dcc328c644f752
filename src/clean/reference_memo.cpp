#include "reference_memo.h"

#include <cstdint>
#include <cstring>

namespace {

// One slot per hash; a name that meets another in its slot takes it over.
// The match is a pure function of the bytes read, so a slot is always
// right when it holds the same bytes.
struct MemoSlot {
    char name[kLongestReferenceName];
    uint8_t size = 0;  // 0: empty (a name has at least one byte)
    uint8_t match_size = 0;
    char32_t first = 0;
    char32_t second = 0;
};

constexpr size_t kSlotBits = 13;
MemoSlot slots[size_t{1} << kSlotBits];

size_t
slot_of(const char* text, size_t size)
{
    uint32_t hash = 2166136261U;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 16777619U;
    return (hash ^ (hash >> kSlotBits)) & ((size_t{1} << kSlotBits) - 1);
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
    if (size == 0)
        return match_named_reference(text, size);
    MemoSlot& slot = slots[slot_of(text, size)];
    if (slot.size == size && std::memcmp(slot.name, text, size) == 0)
        return {slot.match_size, slot.first, slot.second};
    NamedMatch match = match_named_reference(text, size);
    std::memcpy(slot.name, text, size);
    slot.size = static_cast<uint8_t>(size);
    slot.match_size = static_cast<uint8_t>(match.size);
    slot.first = match.first;
    slot.second = match.second;
    return match;
}

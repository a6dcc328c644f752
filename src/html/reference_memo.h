// A memo in front of match_named_reference: the names a page uses are few
// and come back again and again, so each is looked up once and then found
// by one probe.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/ascii_tables.h"

// The longest of the legacy names, which may be written without ';': of
// bytes without a ';', only this many can make a match.
constexpr std::size_t kLongestLegacyName = 6;

// Names up to this long are remembered; the few longer ones are looked up.
constexpr std::size_t kLongestRemembered = 24;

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

// The memo: large, so a run keeps one (CleanState) and lends it to each page.
struct ReferenceMemo {
    static constexpr std::size_t kPairBits = 12;
    MemoSlot slots[std::size_t{2} << kPairBits];
};

// What match_named_reference(text, size) gives, for any `size`.
NamedMatch remembered_named_match(ReferenceMemo& memo, const char* text, std::size_t size);

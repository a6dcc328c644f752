// The entity table: the one place that knows the character entities.
// decode_entity looks a text up in it; the bulk scan sizes its copy of an
// entity text from the longest name.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "untag/ascii.h"
#include "untag/convert.h"

struct EntityEntry {
    std::string_view name;  // lower case, with its ';'
    unsigned char character;
};

// The first character of an entity text picks the row, with its case
// unchanged; the rest is compared without regard to ASCII case.
inline constexpr EntityEntry kEntityTable[] = {
    {"amp;", '&'}, {"copy;", 'c'}, {"gt;", '>'}, {"lt;", '<'}, {"quot;", '"'},
};

inline constexpr size_t kLongestEntityName =
    std::ranges::max(kEntityTable, {}, [](const EntityEntry& row) { return row.name.size(); }).name.size();

// A name that an entity text can be: a ';' that ends it and no other
// terminator before it (the first terminator ends the text), no NUL (it adds
// nothing to a text) and no upper-case letter (the text is folded to lower
// case to be compared), at most an entity text long, standing for a
// character other than NUL (decode_entity's "no entity").
constexpr bool
is_usable_entity(const EntityEntry& entry)
{
    if (entry.name.empty() || entry.name.size() > kMaxEntityText || entry.name.back() != ';' || entry.character == 0)
        return false;
    for (size_t i = 0; i + 1 < entry.name.size(); ++i) {
        unsigned char ch = static_cast<unsigned char>(entry.name[i]);
        if (ch == 0 || is_entity_terminator(ch) || lower_ascii(ch) != ch)
            return false;
    }
    return true;
}

// Usable names whose first characters differ: the first character picks
// one row, so a second row with the same one would never match.
constexpr bool
all_entities_usable()
{
    for (size_t i = 0; i < std::size(kEntityTable); ++i) {
        if (!is_usable_entity(kEntityTable[i]))
            return false;
        for (size_t j = 0; j < i; ++j) {
            if (kEntityTable[j].name[0] == kEntityTable[i].name[0])
                return false;
        }
    }
    return true;
}

static_assert(all_entities_usable(), "every row of kEntityTable must be able to match an entity text");

// HTML's character reference states, shared by text, RCDATA and attribute
// values: `&name;`, `&#digits;` and `&#xhex;` as HTML reads them.  A
// machine of its own: the tokenizer begins it at an '&' and hands it bytes
// until it is done, and then takes its result where the reference stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ascii_tables.h"

enum class ReferenceStep : uint8_t { start, named, numeric, hexadecimal_start, hexadecimal, decimal, done };

// A reference read: up to two characters, then text (what of the bytes
// read is no reference).
struct ReferenceResult {
    char32_t chars[2] = {};
    size_t char_count = 0;
    const unsigned char* text = nullptr;
    size_t text_size = 0;
};

struct CharacterReference {
    ReferenceStep step = ReferenceStep::start;
    bool in_attribute = false;
    // What was read from the '&' on: the '&' and a name (the longest name
    // of HTML's list fits), or "&#" and the 'x' or 'X' of hexadecimal
    // digits, whose value is `value`.
    unsigned char text[kLongestReferenceName + 1] = {'&'};
    size_t size = 1;
    uint32_t value = 0;
    ReferenceResult result;  // once the step is `done`
};

inline void
begin_reference(CharacterReference& r, bool in_attribute)
{
    r.step = ReferenceStep::start;
    r.in_attribute = in_attribute;
    r.size = 1;
    r.value = 0;
}

// Reads on from `p`, which is before `end`; returns where it stopped.  Once
// the reference is complete, the step is `done` and the result is there.
const unsigned char* read_reference(CharacterReference& r, const unsigned char* p, const unsigned char* end);
// The end of the file inside a reference: what was read is resolved.
void finish_reference(CharacterReference& r);
// A reference begun outside an attribute value whose name, `size` bytes
// from `name` on, ends in ';' and is at most kLongestReferenceName bytes:
// resolved as the states resolve it once they have read its ';'.
void resolve_name_written_in_full(CharacterReference& r, const unsigned char* name, size_t size);

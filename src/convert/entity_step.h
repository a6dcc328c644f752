// The entity step on an entity that lies whole in the input buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>

#include "untag/convert.h"
#include "untag/entity_table.h"
#include "untag/line_writer.h"

// The bytes that end the scan of an entity text in the buffer: its
// terminators, and a NUL, which read_entity skips.
inline constexpr std::array<bool, 256> kEntityStops =
    byte_class([](unsigned char ch) { return ch == 0 || is_entity_terminator(ch); });

// The '<' in the slack after the delivered characters ends every entity
// scan in the buffer.
static_assert(is_entity_terminator('<'), "the '<' after the buffer must stop an entity scan");

// The entity step after the '&' at `text` - 1, when its terminator lies in
// the buffer within the bound and no NUL comes before it: the same as
// read_entity.  Returns the character after it, or nullptr to leave the
// entity to read_entity.
inline const unsigned char*
entity_from_buffer(const unsigned char* text, const unsigned char* limit)
{
    // The '<' after the delivered characters stops the scan.
    size_t at = 0;
    while (!kEntityStops[text[at]])
        ++at;
    size_t available = static_cast<size_t>(limit - text);
    if (at >= available || at >= kMaxEntityText || text[at] == 0)
        return nullptr;
    size_t length = at + 1;
    if (text[at] == ';' && length <= kLongestEntityName) {
        char name[kLongestEntityName + 1];
        std::memcpy(name, text, length);
        name[length] = 0;
        if (unsigned char decoded = decode_entity(name)) {
            emit_char(decoded);
            return text + length;
        }
    }
    emit_span(text, length);
    return text + length;
}

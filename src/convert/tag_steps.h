// The tag step, one read_char at a time or on a tag that lies whole in the
// input buffer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "tag_lookup.h"
#include "untag/records.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

// read_tag, dispatch_tag and emit_link, after the '<' just read.
void tag_step_by_char(RunState& run, TextInput& in);

// The tag step after the '<' at `text` - 1, for a tag whose `taken`
// characters, up to its '>' (or up to its 256th character), lie in the
// buffer: the same as read_tag, dispatch_tag and emit_link.
void full_tag_from_buffer(RunState& run, const unsigned char* text, size_t taken);

// The common tag, which only sets closing_tag: sets it and returns true
// when the text of the tag after the '<' at `text` - 1 (`taken` characters
// up to its '>' or its lost 256th) is shorter than any that can act.
// `shortest` is kShortestActing for the present keep_urls.
inline bool
tag_only_sets_closing(RunState& run, const unsigned char* text, size_t taken,
                      const std::array<uint8_t, 256> (&shortest)[2])
{
    // Both first characters are read at once: text[1] lies in the buffer or
    // its slack whatever the tag.
    unsigned char first = text[0];
    unsigned char second = text[1];
    int16_t closing = first == '/' ? 1 : 0;
    unsigned char letter = closing != 0 ? second : first;
    if (taken - 1 - static_cast<size_t>(closing) < shortest[closing][letter]) {
        run.markup.closing_tag = closing;
        return true;
    }
    return false;
}

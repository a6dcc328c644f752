// The bulk scan of the delivered characters in the input buffer, as one
// template for every state and build it runs in (scanner.cpp builds and
// picks them).
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "byte_search.h"
#include "entity_step.h"
#include "tag_steps.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/records.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

// The text between two special bytes of a window goes out in one short
// write, reading a short write's size from its start.
static_assert(kWindowSize <= TextOutput::kShortWrite, "a window's text must fit one short write");
static_assert(TextOutput::kShortWrite <= TextInput::kReadSlack,
              "a short write of text that ends at the delivered characters' end must read only the slack");

// The commonest states, in which most tags only set closing_tag: literal
// mode off (no tag is echoed), and no link to follow an anchor's tag.
inline bool
in_fast_state()
{
    return !markup_state.literal_mode && !(markup_state.in_anchor && run_options.keep_urls);
}

// Converts the delivered characters in the buffer of `in`, in a table
// (`kInTable`) or not, wrapping (`kWrapping`) or not, in a fast state or
// not (`kEveryTag`: every tag takes the full step), classifying its windows
// with `Lanes`.  Returns when the characters are used up, after a tag that
// changed any of these, or after a tag or an entity that had to read on
// past them.
//
// The buffer is looked at through windows of 64 bytes whose special bytes
// and '>'s are known; `base` + `pos` is the next character.  Text needs no
// decision but at '<' and '&', and at an LF while wrapping (it ends the
// pending line) or in a table (it is dropped); elsewhere the LFs of the
// text become CR LF as it is copied out.
template <bool kInTable, bool kWrapping, bool kEveryTag, class Lanes>
[[gnu::always_inline]] inline void
scan_buffer(TextInput& in)
{
    constexpr bool kLineEndsDecide = kInTable || kWrapping;
    const unsigned char* base = in.next;
    const unsigned char* const limit = in.limit;
    // The window searches and the entity scan stop by `limit` only through
    // the '<' there, and tag_length trusts any '>' a window shows.
    assert(*limit == '<' && std::memchr(limit, '>', TextInput::kReadSlack) == nullptr);
    const auto& shortest = kShortestActing[run_options.keep_urls != 0];
    ShortSpans<kWrapping> sink;
    Window w = classify(Lanes{}, base);
    size_t pos = 0;
    for (;;) {
        uint64_t ahead = (kLineEndsDecide ? w.markup | w.line_ends : w.markup) & (~uint64_t{0} << pos);
        size_t at = ahead != 0 ? static_cast<size_t>(__builtin_ctzll(ahead)) : kWindowSize;
        uint64_t line_ends = kLineEndsDecide ? 0 : (w.line_ends & below_first(ahead)) >> pos;
        sink.put(base + pos, at - pos, line_ends);
        if (ahead == 0) {
            base += kWindowSize;
            pos = 0;
            w = classify(Lanes{}, base);
            continue;
        }
        const unsigned char* special = base + at;
        if (special == limit) [[unlikely]]
            break;
        const unsigned char* text = special + 1;
        const unsigned char* after;
        if (*special == '<') {
            size_t taken = tag_length(w, at, limit);
            if (taken == 0) [[unlikely]] {
                sink.park();
                in.next = const_cast<unsigned char*>(text);
                // Whether the input ended there is left to convert_stream.
                tag_step_by_char(in);
                return;
            }
            after = text + taken;
            if (kEveryTag || !tag_only_sets_closing(text, taken, shortest)) [[unlikely]] {
                sink.park();
                full_tag_from_buffer(text, taken);
                if (in_fast_state() == kEveryTag || (markup_state.in_table != 0) != kInTable) {
                    in.next = const_cast<unsigned char*>(after);
                    return;
                }
                sink.resume();
            }
        } else if (kLineEndsDecide && *special == kLf) {
            // Dropped in a table; while wrapping it ends the pending line.
            if (!kInTable) {
                sink.park();
                end_line();
                sink.resume();
            }
            after = text;
        } else {
            sink.park();
            after = entity_from_buffer(text, limit);
            if (after == nullptr) [[unlikely]] {
                in.next = const_cast<unsigned char*>(text);
                // Whether the input ended there is left to convert_stream.
                read_entity(in);
                return;
            }
            sink.resume();
        }
        pos = static_cast<size_t>(after - base);
        if (pos >= kWindowSize) {
            base = after;
            pos = 0;
            w = classify(Lanes{}, base);
        }
    }
    sink.park();
    in.next = const_cast<unsigned char*>(limit);
}

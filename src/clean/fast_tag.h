// The fast path of a start or end tag: a tag that lies whole in the buffer,
// whose name is at most 16 bytes and none of whose attributes is flagged
// (flagged_attributes.h) is read in one walk, which passes its attribute
// values by their quotes, and handed on as the tag states would hand it:
// its element, whether it closes and whether it ends in "/>".  Any other
// tag is left to the states, which read it again from its name.
#pragma once

#include "flagged_attributes.h"
#include "tag_reader.h"

static_assert(is_flagged_attribute(pack_name(kKeptAttributeNames[1]).low, kKeptAttributeNames[1].size()) &&
                  is_flagged_attribute(pack_name(kKeptAttributeNames[2]).low, kKeptAttributeNames[2].size()) &&
                  is_flagged_attribute(pack_name(kKeptAttributeNames[3]).low, kKeptAttributeNames[3].size()),
              "the attributes an element keeps are flagged");

// How a walk over a tag ends: at its '>', or where the states must read it.
struct TagWalk {
    const unsigned char* close = nullptr;  // the '>', or nullptr to fall back
    bool self_closing = false;
};

inline const unsigned char*
skip_html_spaces(const unsigned char* p, const unsigned char* end)
{
    while (p < end && is_html_space(*p))
        ++p;
    return p;
}

// Whether the attribute name [name, past) is flagged.  `end` bounds what
// may be read.
inline bool
flagged_name(const unsigned char* name, const unsigned char* past, const unsigned char* end)
{
    size_t size = static_cast<size_t>(past - name);
    if (size - kShortestFlagged > kLongestFlagged - kShortestFlagged)
        return false;
    return is_flagged_attribute(load_packed(name, size, static_cast<size_t>(end - name)), size);
}

// The attributes from `p`, the byte that ended the tag's name, to the '>',
// as the states from "before attribute name" on read them.
inline TagWalk
walk_attributes(const unsigned char* p, const unsigned char* end)
{
    for (;;) {
        p = skip_html_spaces(p, end);
        if (p == end)
            return {};
        if (*p == '>')
            return {p, false};
        if (*p == '/') {
            // "/>" ends the tag as self-closing; any other byte after the
            // '/' is read again as if the '/' were not there.
            if (end - p < 2)
                return {};
            if (p[1] == '>')
                return {p + 1, true};
            ++p;
            continue;
        }
        const unsigned char* name = p;
        p = find_tag_byte<kEndsAttributeName>(p + 1, end);
        if (p == end || flagged_name(name, p, end))
            return {};
        p = skip_html_spaces(p, end);
        if (p == end)
            return {};
        if (*p != '=')
            continue;
        p = skip_html_spaces(p + 1, end);
        if (p == end)
            return {};
        unsigned char quote = *p;
        if (quote == '"' || quote == '\'') {
            p = find_byte(p + 1, end, quote);
            if (p == end)
                return {};
            ++p;
            continue;
        }
        if (quote == '>')
            return {p, false};
        p = find_tag_byte<kEndsUnquotedValue>(p, end);
        if (p == end)
            return {};
        if (*p == '>')
            return {p, false};
    }
}

// The tag whose name begins at `name`, after "<" or "</": returns where
// the data state reads on, past its '>', or nullptr when the states must
// read it.
template <class Sink>
[[gnu::always_inline]] inline const unsigned char*
read_fast_tag(Tokenizer<Sink>& t, const unsigned char* name, bool closing, const unsigned char* end)
{
    const unsigned char* past = find_tag_byte<kEndsTagName>(name + 1, end);
    if (past == end || past - name > 16)
        return nullptr;
    TagWalk walk = *past == '>' ? TagWalk{past, false} : walk_attributes(past, end);
    if (walk.close == nullptr)
        return nullptr;
    begin_tag(t, closing);
    append_name(t, name, past, end);
    t.tag.element = find_packed_element(t.name);
    t.tag.self_closing = walk.self_closing;
    if (!t.sink->passive_tag(t.tag))
        emit_tag(t);
    return walk.close + 1;
}

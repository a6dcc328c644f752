// RCDATA and raw text, and the end tag that ends them (and script data):
// text up to the end tag of the element that began it.
#pragma once

#include <string_view>

#include "html/tag_reader.h"

// A "</" that may begin the end tag: the tokenizer reads on in
// `end_tag_open` from `p`, with no letter of a name matched yet.
inline const unsigned char*
open_end_tag(TokenizerState& t, TokenState end_tag_open, const unsigned char* p)
{
    t.end_matched = 0;
    return go_to(t, end_tag_open, p);
}

// Takes one more letter of a possible end tag; false once the letters can
// no longer be the open element's name (the tag is text then).
inline bool
take_end_tag_letter(TokenizerState& t, unsigned char ch)
{
    std::string_view name = t.raw_element->name;
    if (t.end_matched >= name.size() || lower_ascii(static_cast<char>(ch)) != name[t.end_matched])
        return false;
    t.end_text[t.end_matched++] = static_cast<char>(ch);
    return true;
}

inline bool
end_tag_is_appropriate(const TokenizerState& t)
{
    return t.end_matched == t.raw_element->name.size();
}

// The characters of a possible end tag that turned out to be text.
template <class Sink, Speed speed>
void
emit_unmatched_end_tag(Tokenizer<Sink, speed>& t)
{
    if (!t.raw_shown)
        return;
    emit_text(t, kEndTagStart, sizeof kEndTagStart);
    emit_text(t, reinterpret_cast<const unsigned char*>(t.end_text), t.end_matched);
}

// The step of HTML's "end tag name" states, shared by RCDATA, raw text and
// script data: `text_state` is where the characters go back to when they
// are no end tag.  Returns whether `ch` was used.
template <class Sink, Speed speed>
bool
step_end_tag_name(Tokenizer<Sink, speed>& t, unsigned char ch, TokenState text_state)
{
    if (end_tag_is_appropriate(t) && (is_html_space(ch) || ch == '/' || ch == '>')) {
        begin_tag(t, true);
        name_element(t, t.raw_element);
        if (ch == '>')
            emit_tag(t);
        else
            t.state = ch == '/' ? TokenState::self_closing_start_tag : TokenState::before_attribute_name;
        return true;
    }
    if (is_ascii_alpha(ch) && take_end_tag_letter(t, ch))
        return true;
    emit_unmatched_end_tag(t);
    t.state = text_state;
    return false;
}

// RCDATA and raw text: text up to a '<' (and in RCDATA up to a character
// reference), handed on unless the element is one whose content is dropped.
template <class Sink, Speed speed>
const unsigned char*
step_raw_text(Tokenizer<Sink, speed>& t, const unsigned char* p, const unsigned char* end, TokenState less_than)
{
    bool references = t.state == TokenState::rcdata;
    const unsigned char* stop = references ? find_either_byte(p, end, '<', '&') : find_byte(p, end, '<');
    if (t.raw_shown)
        emit_text(t, p, static_cast<size_t>(stop - p));
    if (stop == end)
        return end;
    if (*stop == '&')
        return begin_character_reference(t, t.state, false, stop + 1);
    return go_to(t, less_than, stop + 1);
}

template <class Sink, Speed speed>
const unsigned char*
step_raw_less_than_sign(Tokenizer<Sink, speed>& t, const unsigned char* p, TokenState end_tag_open,
                        TokenState text_state)
{
    if (*p == '/')
        return open_end_tag(t, end_tag_open, p + 1);
    if (t.raw_shown)
        emit_text(t, kLessThan, 1);
    return go_to(t, text_state, p);
}

template <class Sink, Speed speed>
const unsigned char*
step_raw_end_tag_open(Tokenizer<Sink, speed>& t, const unsigned char* p, TokenState end_tag_name, TokenState text_state)
{
    if (is_ascii_alpha(*p))
        return go_to(t, end_tag_name, p);
    emit_unmatched_end_tag(t);
    return go_to(t, text_state, p);
}

template <class Sink, Speed speed>
const unsigned char*
step_raw_end_tag_name(Tokenizer<Sink, speed>& t, const unsigned char* p, TokenState text_state)
{
    return step_end_tag_name(t, *p, text_state) ? p + 1 : p;
}

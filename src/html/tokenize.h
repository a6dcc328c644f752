// The tokenizer's driver and its data states: text, the '<' that opens
// markup and the '&' of a character reference.  `tokenize` reads one
// buffer after another; `finish_tokenizer` ends the file.
#pragma once

#include <array>

#include "encoding/utf8_decoder.h"
#include "html/comment_states.h"
#include "html/script_states.h"
#include "untag/ascii.h"

// The bytes after a '<' that make it markup; after any other, the tag
// open state gives the '<' back as text.  A table, so that a start tag and
// an end tag take the same path.
inline constexpr std::array<bool, 256> kMarkupStarts =
    byte_class([](unsigned char ch) { return is_ascii_alpha(ch) || ch == '/' || ch == '!' || ch == '?'; });

constexpr bool
starts_markup(unsigned char ch)
{
    return kMarkupStarts[ch];
}

// Text up to the next '<' or '&'.  Start and end tags and character
// references, the commonest things after text, are read on from here by
// their own states, entered at a tag's name and after the '&' without a
// return to the dispatcher, and so is the text after them.
template <class Sink, Speed speed>
[[gnu::always_inline]] inline const unsigned char*
step_data(Tokenizer<Sink, speed>& t, const unsigned char* p, const unsigned char* end)
{
    for (;;) {
        const unsigned char* lt = find_either_byte(p, end, '<', '&');
        // A '<' before anything but a letter, '/', '!' or '?' is text, and
        // so is the run of text it stands in.
        const unsigned char* text = p;
        while (end - lt >= 2 && *lt == '<' && !starts_markup(lt[1]))
            lt = find_either_byte(lt + 1, end, '<', '&');
        emit_text(t, text, static_cast<size_t>(lt - text));
        if (lt == end)
            return end;
        if (*lt == '&') {
            p = begin_character_reference(t, TokenState::data, false, lt + 1);
            p = read_reference<speed, ReferenceEntry::after_ampersand>(t.reference, p, end);
            if (t.reference.step != ReferenceStep::done)
                return p;
            take_reference(t, t.reference.result);
            continue;
        }
        t.sink->markup();
        if (end - lt < 3)
            return go_to(t, TokenState::tag_open, lt + 1);
        const unsigned char* name = lt + 1;
        bool closing = *name == '/';
        name += closing;
        if (!is_ascii_alpha(*name))
            return go_to(t, TokenState::tag_open, lt + 1);
        begin_tag(t, closing);
        p = step_in_tag<TagEntry::at_name>(t, name, end);
        if (t.state != TokenState::data || p == end)
            return p;
    }
}

template <class Sink, Speed speed>
const unsigned char*
step_tag_open(Tokenizer<Sink, speed>& t, const unsigned char* p)
{
    unsigned char ch = *p;
    if (ch == '!') {
        t.declaration_matched = 0;
        return go_to(t, TokenState::markup_declaration_open, p + 1);
    }
    if (ch == '/')
        return go_to(t, TokenState::end_tag_open, p + 1);
    if (is_ascii_alpha(ch)) {
        begin_tag(t, false);
        return go_to(t, TokenState::tag_name, p);
    }
    if (ch == '?')
        return go_to(t, TokenState::bogus_comment, p);
    emit_text(t, kLessThan, 1);
    return go_to(t, TokenState::data, p);
}

inline const unsigned char*
step_end_tag_open(TokenizerState& t, const unsigned char* p)
{
    unsigned char ch = *p;
    if (is_ascii_alpha(ch)) {
        begin_tag(t, true);
        return go_to(t, TokenState::tag_name, p);
    }
    if (ch == '>')
        return go_to(t, TokenState::data, p + 1);
    return go_to(t, TokenState::bogus_comment, p);
}

// A character reference read: it goes where the reference stands, into
// the attribute value being kept or on to the sink.
template <class Sink, Speed speed>
[[gnu::always_inline]] inline void
take_reference(Tokenizer<Sink, speed>& t, const ReferenceResult& result)
{
    t.state = t.return_state;
    if (t.reference.in_attribute) {
        if (t.value == nullptr)
            return;
        for (size_t i = 0; i < result.char_count; ++i) {
            unsigned char bytes[4];
            keep_bytes(*t.value, bytes, encode_utf8(result.chars[i], bytes));
        }
        if (result.text_size > 0)
            keep_value(t, result.text, result.text_size);
        return;
    }
    for (size_t i = 0; i < result.char_count; ++i)
        t.sink->character(result.chars[i]);
    emit_text(t, result.text, result.text_size);
}

template <class Sink, Speed speed>
const unsigned char*
step_character_reference(Tokenizer<Sink, speed>& t, const unsigned char* p, const unsigned char* end)
{
    p = read_reference<speed>(t.reference, p, end);
    if (t.reference.step == ReferenceStep::done)
        take_reference(t, t.reference.result);
    return p;
}

// Inlined, as the data state is, into the loop of `tokenize`: a page goes
// from the data state to another and back at every tag and reference.
template <class Sink, Speed speed>
[[gnu::always_inline]] inline const unsigned char*
step(Tokenizer<Sink, speed>& t, const unsigned char* p, const unsigned char* end)
{
    using S = TokenState;
    switch (t.state) {
    case S::data:
        return step_data(t, p, end);
    case S::rcdata:
        return step_raw_text(t, p, end, S::rcdata_less_than_sign);
    case S::rawtext:
        return step_raw_text(t, p, end, S::rawtext_less_than_sign);
    case S::script_data:
        return read_to_byte(t, p, end, '<', S::script_data_less_than_sign);
    case S::plaintext:
        emit_text(t, p, static_cast<size_t>(end - p));
        return end;
    case S::tag_open:
        return step_tag_open(t, p);
    case S::end_tag_open:
        return step_end_tag_open(t, p);
    case S::rcdata_less_than_sign:
        return step_raw_less_than_sign(t, p, S::rcdata_end_tag_open, S::rcdata);
    case S::rcdata_end_tag_open:
        return step_raw_end_tag_open(t, p, S::rcdata_end_tag_name, S::rcdata);
    case S::rcdata_end_tag_name:
        return step_raw_end_tag_name(t, p, S::rcdata);
    case S::rawtext_less_than_sign:
        return step_raw_less_than_sign(t, p, S::rawtext_end_tag_open, S::rawtext);
    case S::rawtext_end_tag_open:
        return step_raw_end_tag_open(t, p, S::rawtext_end_tag_name, S::rawtext);
    case S::rawtext_end_tag_name:
        return step_raw_end_tag_name(t, p, S::rawtext);
    case S::script_data_less_than_sign:
        return step_script_data_less_than_sign(t, p);
    case S::script_data_end_tag_open:
        return step_raw_end_tag_open(t, p, S::script_data_end_tag_name, S::script_data);
    case S::script_data_end_tag_name:
        return step_raw_end_tag_name(t, p, S::script_data);
    case S::script_data_escape_start:
        return step_on_byte(t, p, '-', S::script_data_escape_start_dash, S::script_data);
    case S::script_data_escape_start_dash:
        return step_on_byte(t, p, '-', S::script_data_escaped_dash_dash, S::script_data);
    case S::script_data_escaped:
        return step_escaped(t, p, end, kEscaped);
    case S::script_data_escaped_dash:
        return step_escaped_dash(t, p, kEscaped);
    case S::script_data_escaped_dash_dash:
        return step_escaped_dash_dash(t, p, kEscaped);
    case S::script_data_escaped_less_than_sign:
        return step_script_data_escaped_less_than_sign(t, p);
    case S::script_data_escaped_end_tag_open:
        return step_raw_end_tag_open(t, p, S::script_data_escaped_end_tag_name, S::script_data_escaped);
    case S::script_data_escaped_end_tag_name:
        return step_raw_end_tag_name(t, p, S::script_data_escaped);
    case S::script_data_double_escape_start:
        return step_double_escape_edge(t, p, S::script_data_escaped, S::script_data_double_escaped);
    case S::script_data_double_escaped:
        return step_escaped(t, p, end, kDoubleEscaped);
    case S::script_data_double_escaped_dash:
        return step_escaped_dash(t, p, kDoubleEscaped);
    case S::script_data_double_escaped_dash_dash:
        return step_escaped_dash_dash(t, p, kDoubleEscaped);
    case S::script_data_double_escaped_less_than_sign:
        return step_script_data_double_escaped_less_than_sign(t, p);
    case S::script_data_double_escape_end:
        return step_double_escape_edge(t, p, S::script_data_double_escaped, S::script_data_escaped);
    case S::tag_name:
    case S::before_attribute_name:
    case S::attribute_name:
    case S::after_attribute_name:
    case S::before_attribute_value:
    case S::attribute_value_double_quoted:
    case S::attribute_value_single_quoted:
    case S::attribute_value_unquoted:
    case S::after_attribute_value_quoted:
    case S::self_closing_start_tag:
        return step_in_tag<TagEntry::in_state>(t, p, end);
    case S::bogus_comment:
        return read_to_byte(t, p, end, '>', S::data);
    case S::markup_declaration_open:
        return step_markup_declaration_open(t, p);
    case S::comment_start:
        return step_comment_edge(t, p, S::comment_start_dash);
    case S::comment_start_dash:
        return step_comment_edge(t, p, S::comment_end);
    case S::comment:
        // HTML's states for a '<' inside a comment change nothing about
        // where it ends, so the comment state does without them.
        return read_to_byte(t, p, end, '-', S::comment_end_dash);
    case S::comment_end_dash:
        return step_on_byte(t, p, '-', S::comment_end, S::comment);
    case S::comment_end:
        return step_comment_end(t, p);
    case S::comment_end_bang:
        return step_comment_edge(t, p, S::comment_end_dash);
    case S::cdata_section:
        return read_to_byte(t, p, end, ']', S::cdata_section_bracket);
    case S::cdata_section_bracket:
        return step_on_byte(t, p, ']', S::cdata_section_end, S::cdata_section);
    case S::cdata_section_end:
        return step_cdata_section_end(t, p);
    case S::character_reference:
        return step_character_reference(t, p, end);
    }
    return end;
}

// Begins a file, read as markup or, when `content` says so, as the text of
// its element; `keep_links` says whether a link's href is kept.
template <class Sink, Speed speed>
void
start_tokenizer(Tokenizer<Sink, speed>& t, Sink& sink, bool keep_links, const TextContent& content = {})
{
    static_cast<TokenizerState&>(t) = TokenizerState{};
    t.sink = &sink;
    t.keep_links = keep_links;
    t.tag.styling = &t.style_values;
    enter_text_content(t, content);
}

// Reads the bytes as the next part of the file.
template <class Sink, Speed speed>
void
tokenize(Tokenizer<Sink, speed>& t, const unsigned char* begin, const unsigned char* end)
{
    const unsigned char* p = begin;
    while (p < end)
        p = step(t, p, end);
}

// The end of the file: a tag, a comment or a script still open is dropped,
// as a browser drops it.
template <class Sink, Speed speed>
void
finish_tokenizer(Tokenizer<Sink, speed>& t)
{
    using S = TokenState;
    if (t.state == S::character_reference) {
        finish_reference<speed>(t.reference);
        take_reference(t, t.reference.result);
    }
    switch (t.state) {
    case S::tag_open:
        emit_text(t, kLessThan, 1);
        break;
    case S::end_tag_open:
        emit_text(t, kEndTagStart, sizeof kEndTagStart);
        break;
    case S::rcdata_less_than_sign:
    case S::rawtext_less_than_sign:
        if (t.raw_shown)
            emit_text(t, kLessThan, 1);
        break;
    case S::rcdata_end_tag_open:
    case S::rcdata_end_tag_name:
    case S::rawtext_end_tag_open:
    case S::rawtext_end_tag_name:
        emit_unmatched_end_tag(t);
        break;
    default:
        break;
    }
    t.state = S::data;
    t.sink->end();
}

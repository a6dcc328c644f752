// The tokenizer's tag reader: HTML's states from "tag name" to "self-closing
// start tag".  A tag's name is looked up in the element table as it is
// read; of its attributes, only those of the attribute table
// (attribute_table.h) are told apart from the rest, and only the values
// its element keeps and the style sheets ask for are kept.
#pragma once

#include <algorithm>
#include <bit>

#include "html/attribute_table.h"
#include "html/html_chars.h"
#include "html/packed_names.h"
#include "html/tokenizer.h"
#include "html/vector_search.h"

inline void
begin_tag(TokenizerState& t, bool closing)
{
    t.tag.element = nullptr;
    t.kept_attribute = 0;
    t.tag.closing = closing;
    t.tag.self_closing = false;
    t.tag.attributes = 0;
    t.style_values.present = 0;
    clear_kept(t.tag.value);
    t.name = PackedName{};
    t.value = nullptr;
}

// Past 16 bytes a name is only counted: it names no element.
inline void
append_name(TokenizerState& t, const unsigned char* bytes, const unsigned char* end, const unsigned char* limit)
{
    size_t size = static_cast<size_t>(end - bytes);
    if (t.name.size == 0 && size <= 16) {
        size_t readable = static_cast<size_t>(limit - bytes);
        t.name.low = load_packed(bytes, std::min<size_t>(size, 8), readable);
        if (size > 8)
            t.name.high = load_packed(bytes + 8, size - 8, readable - 8);
        t.name.size = size;
        return;
    }
    uint64_t words[2] = {t.name.low, t.name.high};
    append_packed(words, t.name.size, 16, bytes, end);
    t.name.low = words[0];
    t.name.high = words[1];
}

// The tag's name is complete: its element's row says which attribute is
// kept, of a start tag.
inline void
name_element(TokenizerState& t, const ElementEntry* element)
{
    t.tag.element = element;
    KeptAttribute kept = element != nullptr && !t.tag.closing ? element->kept : KeptAttribute::none;
    if (kept == KeptAttribute::href && !t.keep_links)
        kept = KeptAttribute::none;
    t.kept_attribute = kKeptAttributeNames[static_cast<size_t>(kept)];
    t.style_capture = t.style_values.wanted;
    if (t.style_capture != 0 && element != nullptr && element->styles != StyleSource::none && !t.tag.closing)
        [[unlikely]]
        t.style_capture |= kLinkValueBits;
}

inline void
begin_attribute(TokenizerState& t)
{
    t.attribute = 0;
    t.attribute_size = 0;
    t.value = nullptr;
}

// Past 8 bytes a name is only counted: it names no attribute of the table.
inline void
append_attribute_name(TokenizerState& t, const unsigned char* bytes, const unsigned char* end,
                      const unsigned char* limit)
{
    size_t size = static_cast<size_t>(end - bytes);
    if (t.attribute_size == 0 && size <= kLongestPackedAttribute) {
        t.attribute = load_packed(bytes, size, static_cast<size_t>(limit - bytes));
        t.attribute_size = size;
        return;
    }
    append_packed(&t.attribute, t.attribute_size, kLongestPackedAttribute, bytes, end);
}

// The value of an attribute the style sheets read goes to its place.
inline bool
capture_style_value(TokenizerState& t)
{
    unsigned bit = style_value_bit(t.attribute_size, static_cast<unsigned char>(t.attribute)) & t.style_capture;
    // One name at most has a given size and first letter.
    auto i = static_cast<size_t>(std::countr_zero(bit));
    if (bit == 0 || t.attribute != kSheetNames[i])
        return false;
    if ((t.style_values.present & bit) != 0)
        return true;
    t.style_values.present |= static_cast<uint8_t>(bit);
    clear_kept(t.style_values.values[i]);
    t.style_values.values[i].present = true;
    t.value = &t.style_values.values[i];
    return true;
}

// Decides where the value of the attribute just named goes.  The first of
// two attributes of one name counts, as in HTML.
inline void
end_attribute_name(TokenizerState& t)
{
    t.value = nullptr;
    if (in_span(t.attribute_size, kRuleNameSpan)) [[unlikely]]
        t.tag.attributes |= attribute_bit(t.attribute);
    if (t.style_capture != 0 && in_span(t.attribute_size, kSheetNameSpan) && capture_style_value(t))
        return;
    if (t.kept_attribute == 0 || t.attribute_size > kLongestPackedAttribute || t.attribute != t.kept_attribute ||
        t.tag.value.present)
        return;
    t.tag.value.present = true;
    t.value = &t.tag.value;
}

inline void
keep_value(TokenizerState& t, const unsigned char* bytes, size_t size)
{
    if (t.value == nullptr)
        return;
    if (t.page_bytes == nullptr) [[likely]]
        keep_bytes(*t.value, bytes, size);
    else if (!keep_page_bytes(*t.value, *t.page_bytes, bytes, size))
        t.value = nullptr;  // full: the rest is cut
}

// The tag is complete: the sink takes it, and says how what follows is read.
template <class Sink, Speed speed>
void
emit_tag(Tokenizer<Sink, speed>& t)
{
    enter_text_content(t, t.sink->tag(t.tag));
}

// Where the states inside a tag are entered: in the state the tokenizer
// is in, or, from the data state, at a tag's name right after its "<" or
// "</" (HTML's "tag name state"), which the data state reaches without a
// return to the dispatcher.
enum class TagEntry : uint8_t { in_state, at_name };

// The states inside a tag, from its name to its '>', as one label each:
// a tag goes from one to the next without a return to the dispatcher.
// Entered as `entry` says; left at the buffer's end, with the state kept,
// or after the tag's '>'.
template <TagEntry entry, class Sink, Speed speed>
[[gnu::always_inline]] inline const unsigned char*
// NOLINTNEXTLINE(readability-function-cognitive-complexity): one label per state of a tag, read in one pass
step_in_tag(Tokenizer<Sink, speed>& t, const unsigned char* p, const unsigned char* end)
{
    using S = TokenState;
    unsigned char ch;
    if constexpr (entry == TagEntry::at_name)
        goto tag_name;
    switch (t.state) {
    case S::tag_name:
        goto tag_name;
    case S::before_attribute_name:
        goto before_attribute_name;
    case S::attribute_name:
        goto attribute_name;
    case S::after_attribute_name:
        goto after_attribute_name;
    case S::before_attribute_value:
        goto before_attribute_value;
    case S::attribute_value_double_quoted:
        goto attribute_value_double_quoted;
    case S::attribute_value_single_quoted:
        goto attribute_value_single_quoted;
    case S::attribute_value_unquoted:
        goto attribute_value_unquoted;
    case S::after_attribute_value_quoted:
        goto after_attribute_value_quoted;
    case S::self_closing_start_tag:
        goto self_closing_start_tag;
    default:
        return p;
    }

tag_name : {
    const unsigned char* name = p;
    p = find_tag_byte<kEndsTagName>(p, end);
    append_name(t, name, p, end);
    if (p == end)
        return go_to(t, S::tag_name, p);
    name_element(t, find_packed_element(t.name));
    ch = *p++;
    if (ch == '>')
        goto emit_before;
    if (ch == '/')
        goto self_closing_start_tag;
    goto before_attribute_name;
}

before_attribute_name:
    while (p < end && is_html_space(*p))
        ++p;
    if (p == end)
        return go_to(t, S::before_attribute_name, p);
    if (*p == '/' || *p == '>')
        goto after_attribute_name;
    begin_attribute(t);
    if (*p == '=') {
        append_attribute_name(t, p, p + 1, end);
        ++p;
    }
    goto attribute_name;

attribute_name : {
    const unsigned char* name = p;
    p = find_tag_byte<kEndsAttributeName>(p, end);
    if (t.kept_attribute != 0 || t.attribute_size != 0 || p == end || may_name_rule_attribute(name, p) ||
        (t.style_capture != 0 && may_name_style_attribute(t.style_capture, name, p)))
        append_attribute_name(t, name, p, end);
    if (p == end)
        return go_to(t, S::attribute_name, p);
    end_attribute_name(t);
    if (*p == '=') {
        ++p;
        goto before_attribute_value;
    }
    goto after_attribute_name;
}

after_attribute_name:
    while (p < end && is_html_space(*p))
        ++p;
    if (p == end)
        return go_to(t, S::after_attribute_name, p);
    ch = *p;
    if (ch == '/') {
        ++p;
        goto self_closing_start_tag;
    }
    if (ch == '=') {
        ++p;
        goto before_attribute_value;
    }
    if (ch == '>')
        goto emit;
    begin_attribute(t);
    goto attribute_name;

before_attribute_value:
    while (p < end && is_html_space(*p))
        ++p;
    if (p == end)
        return go_to(t, S::before_attribute_value, p);
    ch = *p;
    if (ch == '"') {
        ++p;
        goto attribute_value_double_quoted;
    }
    if (ch == '\'') {
        ++p;
        goto attribute_value_single_quoted;
    }
    if (ch == '>')
        goto emit;
    goto attribute_value_unquoted;

attribute_value_double_quoted:
    ch = '"';
    goto quoted_value;
attribute_value_single_quoted:
    ch = '\'';
quoted_value : {
    // A kept value's character references are read; the others' never
    // matter.
    S state = ch == '"' ? S::attribute_value_double_quoted : S::attribute_value_single_quoted;
    const unsigned char* close = t.value != nullptr ? find_either_byte(p, end, ch, '&') : find_byte(p, end, ch);
    keep_value(t, p, static_cast<size_t>(close - p));
    if (close == end)
        return go_to(t, state, end);
    if (*close == '&')
        return begin_character_reference(t, state, true, close + 1);
    p = close + 1;
    goto after_attribute_value_quoted;
}

attribute_value_unquoted : {
    const unsigned char* run = p;
    p = t.value != nullptr ? find_tag_byte<kEndsUnquotedValue | kAmpersandByte>(p, end)
                           : find_tag_byte<kEndsUnquotedValue>(p, end);
    keep_value(t, run, static_cast<size_t>(p - run));
    if (p == end)
        return go_to(t, S::attribute_value_unquoted, p);
    if (*p == '&')
        return begin_character_reference(t, S::attribute_value_unquoted, true, p + 1);
    if (*p == '>')
        goto emit;
    ++p;
    goto before_attribute_name;
}

after_attribute_value_quoted:
    if (p == end)
        return go_to(t, S::after_attribute_value_quoted, p);
    ch = *p;
    if (is_html_space(ch)) {
        ++p;
        goto before_attribute_name;
    }
    if (ch == '/') {
        ++p;
        goto self_closing_start_tag;
    }
    if (ch == '>')
        goto emit;
    goto before_attribute_name;

self_closing_start_tag:
    if (p == end)
        return go_to(t, S::self_closing_start_tag, p);
    if (*p == '>') {
        t.tag.self_closing = true;
        goto emit;
    }
    goto before_attribute_name;

emit:
    emit_tag(t);
    return p + 1;
emit_before:
    emit_tag(t);
    return p;
}

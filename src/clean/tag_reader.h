// The tokenizer's tag reader: a tag's name, looked up in the element table
// as it is read, and its attributes, of which only the one its element
// keeps is kept.
#pragma once

#include <algorithm>
#include <bit>
#include <cstring>

#include "html_chars.h"
#include "tokenizer.h"
#include "vector_search.h"

// Eight bytes with 'A' to 'Z' made 'a' to 'z', all at once.
constexpr uint64_t
lower_packed(uint64_t bytes)
{
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kHigh = kOnes * 0x80;
    uint64_t low_seven = bytes & ~kHigh;
    uint64_t from_a = low_seven + kOnes * (0x80 - 'A');
    uint64_t past_z = low_seven + kOnes * (0x80 - 'Z' - 1);
    uint64_t upper = (from_a ^ past_z) & ~bytes & kHigh;
    return bytes | (upper >> 2);
}
static_assert(lower_packed(0x5A41405B7A61C1DAULL) == 0x7A61405B7A61C1DAULL);

// The first `size` bytes, at most 8, packed into a word as pack_name does,
// lower-cased.  `readable` bytes from `bytes` on may be read.
inline uint64_t
load_packed(const unsigned char* bytes, size_t size, size_t readable)
{
    uint64_t packed = 0;
    if (std::endian::native == std::endian::little && readable >= 8) {
        std::memcpy(&packed, bytes, 8);
        if (size < 8)
            packed &= (uint64_t{1} << (8 * size)) - 1;
    } else {
        for (size_t i = size; i-- > 0;)
            packed = packed << 8 | bytes[i];
    }
    return lower_packed(packed);
}

// Adds the bytes of [bytes, end) to a packed name of `size` bytes, as far as
// `capacity` (8 or 16) bytes reach; past it a name is only counted.
inline void
append_packed(uint64_t* words, size_t& size, size_t capacity, const unsigned char* bytes, const unsigned char* end)
{
    size_t at = size;
    for (const unsigned char* p = bytes; p < end && at < capacity; ++p, ++at)
        words[at / 8] |= uint64_t{lower_ascii(*p)} << (8 * (at % 8));
    size += static_cast<size_t>(end - bytes);
}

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
    static constexpr uint64_t kPackedNames[] = {0, pack_name(kKeptAttributeNames[1]).low,
                                                pack_name(kKeptAttributeNames[2]).low,
                                                pack_name(kKeptAttributeNames[3]).low};
    t.kept_attribute = kPackedNames[static_cast<size_t>(kept)];
    t.style_capture = t.style_values.wanted;
    if (t.style_capture != 0 && element != nullptr && element->brings_styles && !t.tag.closing) [[unlikely]]
        t.style_capture |= kLinkValueBits;
}

inline void
begin_attribute(TokenizerState& t)
{
    t.attribute = 0;
    t.attribute_size = 0;
    t.value = nullptr;
}

// Past 8 bytes a name is only counted: it names no kept attribute.
inline void
append_attribute_name(TokenizerState& t, const unsigned char* bytes, const unsigned char* end,
                      const unsigned char* limit)
{
    size_t size = static_cast<size_t>(end - bytes);
    if (t.attribute_size == 0 && size <= 8) {
        t.attribute = load_packed(bytes, size, static_cast<size_t>(limit - bytes));
        t.attribute_size = size;
        return;
    }
    append_packed(&t.attribute, t.attribute_size, 8, bytes, end);
}

// The bit of TagToken::attributes of a packed attribute name, or 0.
inline uint8_t
attribute_bit(uint64_t name)
{
    static constexpr uint64_t kHidden = pack_name("hidden").low;
    static constexpr uint64_t kOpen = pack_name("open").low;
    static constexpr uint64_t kColor = pack_name("color").low;
    static constexpr uint64_t kFace = pack_name("face").low;
    static constexpr uint64_t kSize = pack_name("size").low;
    if (name == kHidden)
        return kHiddenAttribute;
    if (name == kOpen)
        return kOpenAttribute;
    if (name == kColor || name == kFace || name == kSize)
        return kFontStyleAttribute;
    return 0;
}

// Whether a whole attribute name may be one that attribute_bit knows:
// most names (class, href, style, id) are told apart by their size and
// first two letters alone.
inline bool
may_name_rule_attribute(const unsigned char* name, const unsigned char* end)
{
    size_t size = static_cast<size_t>(end - name);
    if (size < 4 || size > 6)
        return false;
    unsigned pair = static_cast<unsigned>(lower_ascii(name[0])) << 8 | lower_ascii(name[1]);
    return pair == ('h' << 8 | 'i') || pair == ('o' << 8 | 'p') || pair == ('c' << 8 | 'o') ||
           pair == ('f' << 8 | 'a') || pair == ('s' << 8 | 'i');
}

// The bit of a StyleValue whose name has this size and first letter, or 0:
// style, class, id, rel, href, media.
inline unsigned
style_value_bit(size_t size, unsigned char first)
{
    switch (size) {
    case 2:
        return first == 'i' ? 1U << kIdValue : 0;
    case 3:
        return first == 'r' ? 1U << kRelValue : 0;
    case 4:
        return first == 'h' ? 1U << kHrefValue : 0;
    case 5:
        return first == 's'   ? 1U << kStyleValue
               : first == 'c' ? 1U << kClassValue
               : first == 'm' ? 1U << kMediaValue
                              : 0;
    default:
        return 0;
    }
}

// Whether a whole attribute name may be one the style sheets read now.
inline bool
may_name_style_attribute(unsigned capture, const unsigned char* name, const unsigned char* end)
{
    return (style_value_bit(static_cast<size_t>(end - name), lower_ascii(name[0])) & capture) != 0;
}

// The value of an attribute the style sheets read goes to its place.
inline bool
capture_style_value(TokenizerState& t)
{
    static constexpr uint64_t kNames[kStyleValues] = {
        pack_name("style").low, pack_name("class").low, pack_name("id").low,
        pack_name("rel").low,   pack_name("href").low,  pack_name("media").low,
    };
    unsigned bit = style_value_bit(t.attribute_size, static_cast<unsigned char>(t.attribute)) & t.style_capture;
    // One name at most has a given size and first letter.
    auto i = static_cast<size_t>(std::countr_zero(bit));
    if (bit == 0 || t.attribute != kNames[i])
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
    if (t.attribute_size - 4 <= 2) [[unlikely]]
        t.tag.attributes |= attribute_bit(t.attribute);
    if (t.style_capture != 0 && t.attribute_size - 2 <= 3 && capture_style_value(t))
        return;
    if (t.kept_attribute == 0 || t.attribute_size > 8 || t.attribute != t.kept_attribute || t.tag.value.present)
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

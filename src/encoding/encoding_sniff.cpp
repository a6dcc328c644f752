// The byte-order mark and HTML's prescan for a <meta> that names the
// page's encoding.  The prescan's steps carry the names of the algorithm's.
#include "encoding/encoding_sniff.h"

#include <cstring>
#include <string_view>

namespace {

constexpr bool
is_blank(unsigned char ch)
{
    return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

constexpr bool
is_alpha(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

constexpr unsigned char
lower(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<unsigned char>(ch + ('a' - 'A')) : ch;
}

// Whether `text` is `word` (lower case) in any letter case.
bool
equals_lowered(std::string_view text, std::string_view word)
{
    if (text.size() != word.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (lower(static_cast<unsigned char>(text[i])) != static_cast<unsigned char>(word[i]))
            return false;
    }
    return true;
}

// The bytes being prescanned; `at` is the algorithm's position.  Every
// step that would read past `end` ends the prescan without a result.
struct Prescan {
    const unsigned char* at;
    const unsigned char* end;
};

// An attribute got by "get an attribute".  Its name and value are each
// one run of the page's bytes, lower-cased only where they are compared.
struct SniffedAttribute {
    std::string_view name;
    std::string_view value;
};

std::string_view
span_of(const unsigned char* from, const unsigned char* to)
{
    return {reinterpret_cast<const char*>(from), static_cast<size_t>(to - from)};
}

enum class Got : unsigned char {
    attribute,  // one was sniffed
    none,       // the tag ends: there is no other
    cut_off,    // the bytes ended first
};

// The value after "=" and the blanks that follow it.
Got
get_attribute_value(Prescan& s, SniffedAttribute& attribute)
{
    while (s.at < s.end && is_blank(*s.at))
        ++s.at;
    if (s.at == s.end)
        return Got::cut_off;
    const unsigned char quote = *s.at;
    if (quote == '"' || quote == '\'') {
        const unsigned char* value = ++s.at;
        const void* closing = std::memchr(value, quote, static_cast<size_t>(s.end - value));
        if (closing == nullptr)
            return Got::cut_off;
        s.at = static_cast<const unsigned char*>(closing);
        attribute.value = span_of(value, s.at);
        ++s.at;
        return Got::attribute;
    }
    if (quote == '>')
        return Got::attribute;
    const unsigned char* value = s.at;
    while (s.at < s.end && !is_blank(*s.at) && *s.at != '>')
        ++s.at;
    if (s.at == s.end)
        return Got::cut_off;
    attribute.value = span_of(value, s.at);
    return Got::attribute;
}

// "Get an attribute".
Got
get_attribute(Prescan& s, SniffedAttribute& attribute)
{
    attribute = SniffedAttribute{};
    while (s.at < s.end && (is_blank(*s.at) || *s.at == '/'))
        ++s.at;
    if (s.at == s.end)
        return Got::cut_off;
    if (*s.at == '>')
        return Got::none;
    const unsigned char* name = s.at;
    // The first byte is part of the name, even an '='.
    for (++s.at; s.at < s.end; ++s.at) {
        const unsigned char ch = *s.at;
        if (ch == '=' || is_blank(ch) || ch == '/' || ch == '>')
            break;
    }
    if (s.at == s.end)
        return Got::cut_off;
    attribute.name = span_of(name, s.at);
    if (*s.at == '/' || *s.at == '>')
        return Got::attribute;
    // Spaces.
    while (s.at < s.end && is_blank(*s.at))
        ++s.at;
    if (s.at == s.end)
        return Got::cut_off;
    if (*s.at != '=')
        return Got::attribute;
    ++s.at;
    return get_attribute_value(s, attribute);
}

// "Getting an encoding" from a label, which the prescan has lower-cased:
// here letter case does not count anyway.
bool
get_encoding(std::string_view label, Encoding& encoding)
{
    return encoding_for_label(label, encoding);
}

// "The algorithm for extracting a character encoding from a meta element",
// over the value of a `content` attribute.
bool
encoding_from_content(std::string_view s, Encoding& encoding)
{
    size_t position = 0;
    for (;;) {
        // Loop: the next "charset" in any letter case.
        size_t word = std::string_view::npos;
        for (size_t i = position; i + 7 <= s.size(); ++i) {
            if (equals_lowered(s.substr(i, 7), "charset")) {
                word = i;
                break;
            }
        }
        if (word == std::string_view::npos)
            return false;
        size_t i = word + 7;
        while (i < s.size() && is_blank(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == s.size() || s[i] != '=') {
            position = i;
            continue;
        }
        ++i;
        while (i < s.size() && is_blank(static_cast<unsigned char>(s[i])))
            ++i;
        if (i == s.size())
            return false;
        const char quote = s[i];
        if (quote == '"' || quote == '\'') {
            const size_t closing = s.find(quote, i + 1);
            if (closing == std::string_view::npos)
                return false;
            return get_encoding(s.substr(i + 1, closing - i - 1), encoding);
        }
        size_t stop = i;
        while (stop < s.size() && !is_blank(static_cast<unsigned char>(s[stop])) && s[stop] != ';')
            ++stop;
        return get_encoding(s.substr(i, stop - i), encoding);
    }
}

enum class Pragma : unsigned char { unset, needed, not_needed };

// The attributes of a <meta>, from the blank or '/' after its name: true
// with the encoding it names.
bool
read_meta(Prescan& s, Encoding& encoding, bool& cut_off)
{
    bool seen_http_equiv = false;
    bool seen_content = false;
    bool seen_charset = false;
    bool got_pragma = false;
    Pragma need_pragma = Pragma::unset;
    bool charset_known = false;  // a charset was got: `charset_ok` tells whether it is an encoding
    bool charset_ok = false;
    Encoding charset = Encoding::utf_8;
    SniffedAttribute attribute;
    for (;;) {
        Got got = get_attribute(s, attribute);
        if (got == Got::cut_off) {
            cut_off = true;
            return false;
        }
        if (got == Got::none)
            break;
        // Only these three names matter, so the attribute list needs to
        // remember only them.
        if (equals_lowered(attribute.name, "http-equiv")) {
            if (seen_http_equiv)
                continue;
            seen_http_equiv = true;
            if (equals_lowered(attribute.value, "content-type"))
                got_pragma = true;
        } else if (equals_lowered(attribute.name, "content")) {
            if (seen_content)
                continue;
            seen_content = true;
            Encoding found;
            if (!charset_known && encoding_from_content(attribute.value, found)) {
                charset_known = charset_ok = true;
                charset = found;
                need_pragma = Pragma::needed;
            }
        } else if (equals_lowered(attribute.name, "charset")) {
            if (seen_charset)
                continue;
            seen_charset = true;
            charset_known = true;
            charset_ok = get_encoding(attribute.value, charset);
            need_pragma = Pragma::not_needed;
        }
    }
    // Processing.
    if (need_pragma == Pragma::unset || (need_pragma == Pragma::needed && !got_pragma) || !charset_ok)
        return false;
    if (charset == Encoding::utf_16le || charset == Encoding::utf_16be)
        charset = Encoding::utf_8;
    if (charset == Encoding::x_user_defined)
        charset = Encoding::windows_1252;
    encoding = charset;
    return true;
}

// Whether the bytes at `at` begin with `word` (lower case) in any letter
// case.
bool
starts_with_lowered(const unsigned char* at, const unsigned char* end, std::string_view word)
{
    return static_cast<size_t>(end - at) >= word.size() && equals_lowered(span_of(at, at + word.size()), word);
}

// Past the first '>' after `from`; false when there is none.
bool
skip_past_greater(Prescan& s, const unsigned char* from)
{
    const void* greater = std::memchr(from, '>', static_cast<size_t>(s.end - from));
    if (greater == nullptr)
        return false;
    s.at = static_cast<const unsigned char*>(greater);
    return true;
}

// "<!--": to the end of the first "-->" after it, whose "--" may be those
// of "<!--"; false when there is none.
bool
skip_comment(Prescan& s)
{
    for (const unsigned char* p = s.at + 2; s.end - p >= 3; ++p) {
        if (p[0] == '-' && p[1] == '-' && p[2] == '>') {
            s.at = p + 2;
            return true;
        }
    }
    return false;
}

// A '<', maybe a '/', then a letter.
bool
starts_tag(const Prescan& s)
{
    const unsigned char* name = s.at + 1;
    if (name < s.end && *name == '/')
        ++name;
    return name < s.end && is_alpha(*name);
}

// Past a tag's name and its attributes, to its '>'; false when the bytes
// end first.
bool
skip_tag(Prescan& s)
{
    while (s.at < s.end && !is_blank(*s.at) && *s.at != '>')
        ++s.at;
    SniffedAttribute attribute;
    Got got;
    while ((got = get_attribute(s, attribute)) == Got::attribute) {
    }
    return got != Got::cut_off;
}

}  // namespace

size_t
byte_order_mark(const unsigned char* data, size_t size, Encoding& encoding)
{
    if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
        encoding = Encoding::utf_8;
        return 3;
    }
    if (size >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        encoding = Encoding::utf_16be;
        return 2;
    }
    if (size >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        encoding = Encoding::utf_16le;
        return 2;
    }
    return 0;
}

bool
prescan_encoding(const unsigned char* data, size_t size, Encoding& encoding)
{
    Prescan s{data, data + size};
    // Loop; each branch leaves `at` on the byte that "next byte" steps past.
    for (; s.at < s.end; ++s.at) {
        if (*s.at != '<')
            continue;
        bool went_on = true;
        if (starts_with_lowered(s.at, s.end, "<!--")) {
            went_on = skip_comment(s);
        } else if (starts_with_lowered(s.at, s.end, "<meta") && s.end - s.at > 5 &&
                   (is_blank(s.at[5]) || s.at[5] == '/')) {
            s.at += 5;
            bool cut_off = false;
            if (read_meta(s, encoding, cut_off))
                return true;
            went_on = !cut_off;
        } else if (starts_tag(s)) {
            went_on = skip_tag(s);
        } else if (s.end - s.at >= 2 && (s.at[1] == '!' || s.at[1] == '/' || s.at[1] == '?')) {
            went_on = skip_past_greater(s, s.at + 1);
        }
        if (!went_on)
            return false;
    }
    return false;
}

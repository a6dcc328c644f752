// The character classes of HTML's tokenizer, from their ASCII ranges (bytes
// from 0x80 up belong to none), and the byte tables derived from them: the
// bytes that end a run inside a tag, and how the layout reads text.
#pragma once

#include <array>
#include <cstdint>

#include "untag/ascii.h"

// HTML's white space: TAB, LF, FF, CR and the blank.
constexpr bool
is_html_space(unsigned char ch)
{
    return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

// Without a branch: the letter case bit set, one compare of the range.
constexpr bool
is_ascii_alpha(unsigned char ch)
{
    return static_cast<unsigned char>((ch | 0x20) - 'a') < 26;
}

constexpr bool
is_ascii_digit(unsigned char ch)
{
    return ch >= '0' && ch <= '9';
}

constexpr bool
is_ascii_alphanumeric(unsigned char ch)
{
    return is_ascii_digit(ch) || is_ascii_alpha(ch);
}

// The bytes that end a run inside a tag, by the state that reads it.
enum TagByte : uint8_t {
    kSpaceByte = 1,
    kSlashByte = 2,
    kGreaterByte = 4,
    kEqualsByte = 8,
    kAmpersandByte = 16,
};

constexpr std::array<uint8_t, 256>
make_tag_bytes()
{
    std::array<uint8_t, 256> table{};
    for (int ch = 0; ch <= ' '; ++ch) {
        if (is_html_space(static_cast<unsigned char>(ch)))
            table[ch] = kSpaceByte;
    }
    table['/'] = kSlashByte;
    table['>'] = kGreaterByte;
    table['='] = kEqualsByte;
    table['&'] = kAmpersandByte;
    return table;
}

inline constexpr std::array<uint8_t, 256> kTagBytes = make_tag_bytes();

inline constexpr uint8_t kEndsTagName = kSpaceByte | kSlashByte | kGreaterByte;
inline constexpr uint8_t kEndsAttributeName = kEndsTagName | kEqualsByte;
inline constexpr uint8_t kEndsUnquotedValue = kSpaceByte | kGreaterByte;

// How text is read: printable ASCII, white space, control characters,
// which are never shown, and the bytes from 0x80 up, which are UTF-8 (or,
// where they are not, Windows-1252).
enum class TextByte : uint8_t { word, space, dropped, high };

constexpr std::array<TextByte, 256>
make_text_bytes()
{
    std::array<TextByte, 256> table{};
    for (int ch = 0; ch < 0x20; ++ch)
        table[ch] = TextByte::dropped;
    for (int ch = 0; ch <= ' '; ++ch) {
        if (is_html_space(static_cast<unsigned char>(ch)))
            table[ch] = TextByte::space;
    }
    table[0x7F] = TextByte::dropped;
    for (int ch = 0x80; ch < 0x100; ++ch)
        table[ch] = TextByte::high;
    return table;
}

inline constexpr std::array<TextByte, 256> kTextBytes = make_text_bytes();

constexpr bool
is_word_byte(unsigned char ch)
{
    return kTextBytes[ch] == TextByte::word;
}

// The characters of bytes that are not UTF-8 and of numeric character
// references: Windows-1252, as HTML reads the bytes 0x80 to 0x9F.
#pragma once

#include <cstdint>

constexpr char32_t kReplacementChar = 0xFFFD;

// The characters of the bytes 0x80 to 0x9F in Windows-1252, which is also
// HTML's table for numeric references to 0x80 to 0x9F.  The five bytes that
// Windows-1252 leaves undefined give kReplacementChar, whose ASCII text is
// "?".
constexpr char32_t kWindows1252High[32] = {
    0x20AC,            // 0x80 euro sign
    kReplacementChar,  // 0x81 undefined
    0x201A,            // 0x82 single low-9 quotation mark
    0x0192,            // 0x83 Latin small letter f with hook
    0x201E,            // 0x84 double low-9 quotation mark
    0x2026,            // 0x85 horizontal ellipsis
    0x2020,            // 0x86 dagger
    0x2021,            // 0x87 double dagger
    0x02C6,            // 0x88 modifier letter circumflex accent
    0x2030,            // 0x89 per mille sign
    0x0160,            // 0x8A Latin capital letter S with caron
    0x2039,            // 0x8B single left-pointing angle quotation mark
    0x0152,            // 0x8C Latin capital ligature OE
    kReplacementChar,  // 0x8D undefined
    0x017D,            // 0x8E Latin capital letter Z with caron
    kReplacementChar,  // 0x8F undefined
    kReplacementChar,  // 0x90 undefined
    0x2018,            // 0x91 left single quotation mark
    0x2019,            // 0x92 right single quotation mark
    0x201C,            // 0x93 left double quotation mark
    0x201D,            // 0x94 right double quotation mark
    0x2022,            // 0x95 bullet
    0x2013,            // 0x96 en dash
    0x2014,            // 0x97 em dash
    0x02DC,            // 0x98 small tilde
    0x2122,            // 0x99 trade mark sign
    0x0161,            // 0x9A Latin small letter s with caron
    0x203A,            // 0x9B single right-pointing angle quotation mark
    0x0153,            // 0x9C Latin small ligature oe
    kReplacementChar,  // 0x9D undefined
    0x017E,            // 0x9E Latin small letter z with caron
    0x0178,            // 0x9F Latin capital letter Y with diaeresis
};

// The character of `byte` in Windows-1252: 0x80 to 0x9F from the table
// above, every other byte itself (as in Latin-1).
constexpr char32_t
windows_1252_char(unsigned char byte)
{
    return (byte >= 0x80 && byte <= 0x9F) ? kWindows1252High[byte - 0x80] : char32_t{byte};
}

// The character of a numeric character reference to `value` (the caller
// saturates values too large for 32 bits), by HTML's rules: 0, the
// surrogates and values past U+10FFFF give U+FFFD; 0x80 to 0x9F give their
// Windows-1252 characters, the five undefined ones staying as they are;
// every other value is its own character.
constexpr char32_t
numeric_reference_char(std::uint32_t value)
{
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacementChar;
    if (value >= 0x80 && value <= 0x9F && kWindows1252High[value - 0x80] != kReplacementChar)
        return kWindows1252High[value - 0x80];
    return value;
}

// The characters of bytes that are not UTF-8 and of numeric character
// references: Windows-1252, as the Encoding Standard's index reads the
// bytes from 0x80 up.
#pragma once

#include <cstdint>

#include "encoding/encoding_tables.h"

constexpr char32_t kReplacementChar = 0xFFFD;

// The character of `byte` in Windows-1252, from the standard's index
// (kSingleByteChars), where the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) are the C1 control characters of their
// value.  Only 0x80 to 0x9F are looked up: from 0xA0 up the index gives
// each byte its own value, and the text path of a page read as UTF-8 comes
// here for every such byte (tests/windows_1252_test.cpp holds this against
// the whole row).
inline char32_t
windows_1252_char(unsigned char byte)
{
    return (byte >= 0x80 && byte <= 0x9F) ? char32_t{single_byte_char(Encoding::windows_1252, byte)} : char32_t{byte};
}

// The character of a numeric character reference to `value` (the caller
// saturates values too large for 32 bits), by HTML's "numeric character
// reference end state": 0, the surrogates and values past U+10FFFF give
// U+FFFD; 0x80 to 0x9F give their Windows-1252 characters (the five
// undefined ones their own C1 control); every other value is its own
// character.
inline char32_t
numeric_reference_char(std::uint32_t value)
{
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kReplacementChar;
    if (value >= 0x80 && value <= 0x9F)
        return windows_1252_char(static_cast<unsigned char>(value));
    return value;
}

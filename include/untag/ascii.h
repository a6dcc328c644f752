// ASCII letter case and hexadecimal digits, independent of the host
// locale.
#pragma once

#include <array>

// Changes 'A' to 'Z' to 'a' to 'z' and nothing else.
constexpr unsigned char
lower_ascii(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<unsigned char>(ch - 'A' + 'a') : ch;
}

constexpr char
lower_ascii(char ch)
{
    return static_cast<char>(lower_ascii(static_cast<unsigned char>(ch)));
}

// Changes 'a' to 'z' to 'A' to 'Z' and nothing else.
constexpr unsigned char
upper_ascii(unsigned char ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<unsigned char>(ch - 'a' + 'A') : ch;
}

// The value of a hexadecimal digit, either case; -1 for any other byte.
constexpr int
hex_digit_value(unsigned char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// A table of the 256 byte values, true where `test` holds: a byte class
// to look up with one load.
template <class Test>
constexpr std::array<bool, 256>
byte_class(Test test)
{
    std::array<bool, 256> table{};
    for (int ch = 0; ch < 256; ++ch)
        table[ch] = test(static_cast<unsigned char>(ch));
    return table;
}

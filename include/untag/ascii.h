// ASCII letter case, independent of the host locale.
#pragma once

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

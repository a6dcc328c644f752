// Letter case of the POSIX locale: only 'A' to 'Z' have another case.
#pragma once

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

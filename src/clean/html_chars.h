// The character classes of HTML's tokenizer, from their ASCII ranges; bytes
// from 0x80 up belong to none.
#pragma once

#include "untag/ascii.h"

// HTML's white space: TAB, LF, FF, CR and the blank.
constexpr bool
is_html_space(unsigned char ch)
{
    return ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r' || ch == ' ';
}

constexpr bool
is_ascii_alpha(unsigned char ch)
{
    unsigned char lower = lower_ascii(ch);
    return lower >= 'a' && lower <= 'z';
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

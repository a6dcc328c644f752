// Small helpers on the text of a style sheet: CSS's white space, and its
// names compared without regard to ASCII letter case.
#pragma once

#include <cstddef>
#include <string_view>

constexpr bool
is_css_space(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f';
}

constexpr char
css_lower(char ch)
{
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The next word of a class value from `p`, which moves past it; empty at
// the end of the value.
constexpr std::string_view
next_css_word(const char*& p, const char* end)
{
    while (p < end && is_css_space(*p))
        ++p;
    const char* start = p;
    while (p < end && !is_css_space(*p))
        ++p;
    return {start, static_cast<size_t>(p - start)};
}

constexpr std::string_view
trim_css_space(std::string_view text)
{
    while (!text.empty() && is_css_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_css_space(text.back()))
        text.remove_suffix(1);
    return text;
}

constexpr bool
equals_ascii_lower(std::string_view text, std::string_view lower)
{
    if (text.size() != lower.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (css_lower(text[i]) != lower[i])
            return false;
    }
    return true;
}

constexpr bool
starts_ascii_lower(std::string_view text, std::string_view lower)
{
    return text.size() >= lower.size() && equals_ascii_lower(text.substr(0, lower.size()), lower);
}

// The words of a value with one blank between them: "block  flex" reads
// as "block flex", written into `collapsed`.  Short values only: longer
// ones are returned as they stand.
inline std::string_view
collapse_css_space(std::string_view value, char (&collapsed)[64])
{
    if (value.size() > sizeof collapsed)
        return value;
    size_t size = 0;
    bool blank = false;
    for (char ch : value) {
        if (is_css_space(ch)) {
            blank = size > 0;
            continue;
        }
        if (blank)
            collapsed[size++] = ' ';
        blank = false;
        collapsed[size++] = ch;
    }
    return {collapsed, size};
}

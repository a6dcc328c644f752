/*
 * Turns the argument of :nth-child() or :nth-of-type() into the two numbers of An+B. read_nth
 * lowers the text, settles odd, even and the `of` form first, then moves one index through sign,
 * digits, `n` and offset, with read_digits for both numbers.
 */
#include "css/css_nth.h"

#include <algorithm>
#include <string>

#include "css/css_text.h"

namespace {

// A whole number of `text` from `at`, its sign read by the caller.
bool
read_digits(std::string_view text, size_t& at, int32_t& number)
{
    size_t start = at;
    int64_t value = 0;
    // Clamped at each digit to 1,048,576, so that a run of digits of whatever length is read to
    // its end without overflowing either integer type.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), 1 << 20);
    number = static_cast<int32_t>(value);
    return at > start;
}

}  // namespace

SelectorOutcome
read_nth(std::string_view text, int32_t& a, int32_t& b)
{
    std::string lower;
    for (char ch : trim_css_space(text))
        lower += css_lower(ch);
    if (lower == "odd" || lower == "even") {
        a = 2;
        b = lower == "odd" ? 1 : 0;
        return SelectorOutcome::ok;
    }
    for (size_t i = 0; i + 1 < lower.size(); ++i) {
        if (is_css_space(lower[i]) && lower.compare(i + 1, 2, "of") == 0)
            return SelectorOutcome::left_out;
    }
    std::string_view s = lower;
    size_t at = 0;
    int32_t sign = 1;
    if (at < s.size() && (s[at] == '+' || s[at] == '-'))
        sign = s[at++] == '-' ? -1 : 1;
    int32_t number = 0;
    bool digits = read_digits(s, at, number);
    if (at == s.size() && digits) {
        a = 0;
        b = sign * number;
        return SelectorOutcome::ok;
    }
    if (at >= s.size() || s[at] != 'n')
        return SelectorOutcome::invalid;
    ++at;
    // "-n+3" has no digits before its n, so a is -1, and b becomes 3 below. An invalid tail can
    // still follow, so the numbers count only with ok.
    a = sign * (digits ? number : 1);
    b = 0;
    while (at < s.size() && is_css_space(s[at]))
        ++at;
    if (at == s.size())
        return SelectorOutcome::ok;
    if (s[at] != '+' && s[at] != '-')
        return SelectorOutcome::invalid;
    sign = s[at++] == '-' ? -1 : 1;
    while (at < s.size() && is_css_space(s[at]))
        ++at;
    if (!read_digits(s, at, number) || at != s.size())
        return SelectorOutcome::invalid;
    b = sign * number;
    return SelectorOutcome::ok;
}

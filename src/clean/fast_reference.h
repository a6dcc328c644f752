// The fast path of a character reference in text: a name of letters and
// digits written in full with its ';', or "&#" digits ';' or "&#x" hex
// digits ';', whole in the buffer.  The name is resolved at once, as the
// reference states resolve it once its ';' is read; the number is decoded
// here.  Anything else (a name without ';', a reference cut by the buffer's
// end, more digits than a code point has) is left to the states.
#pragma once

#include "character_reference.h"
#include "html_chars.h"
#include "tokenizer.h"
#include "windows_1252.h"

inline constexpr size_t kMostFastDigits = 8;
inline constexpr uint32_t kPastCodePoints = 0x110000;

// The value of "&#" digits ';' from `p`, the byte after the '#', and where
// its ';' is; nullptr when it is not one of those written in full.
inline const unsigned char*
read_number_written_in_full(const unsigned char* p, const unsigned char* end, uint32_t& value)
{
    unsigned base = 10;
    if (p < end && (*p == 'x' || *p == 'X')) {
        base = 16;
        ++p;
    }
    const unsigned char* digits = p;
    uint64_t number = 0;
    for (; p < end && p - digits <= static_cast<ptrdiff_t>(kMostFastDigits); ++p) {
        unsigned char ch = *p;
        unsigned digit;
        if (is_ascii_digit(ch))
            digit = ch - '0';
        else if (base == 16 && lower_ascii(ch) >= 'a' && lower_ascii(ch) <= 'f')
            digit = lower_ascii(ch) - 'a' + 10;
        else
            break;
        number = number * base + digit;
    }
    if (p == digits || p == end || *p != ';' || p - digits > static_cast<ptrdiff_t>(kMostFastDigits))
        return nullptr;
    value = static_cast<uint32_t>(number < kPastCodePoints ? number : kPastCodePoints);
    return p;
}

// Where the ';' of a name of letters and digits from `p` on is, the name
// short enough that the states read it whole; nullptr for any other.
inline const unsigned char*
name_written_in_full(const unsigned char* p, const unsigned char* end)
{
    const unsigned char* limit = end - p > static_cast<ptrdiff_t>(kLongestReferenceName) ? p + kLongestReferenceName
                                                                                         : end;
    const unsigned char* name = p;
    while (p < limit && is_ascii_alphanumeric(*p))
        ++p;
    if (p == name || p == limit || *p != ';')
        return nullptr;
    return p;
}

// The reference after the '&' at `p - 1`, in text: returns where the data
// state reads on, or nullptr when the states must read it.
template <class Sink>
[[gnu::always_inline]] inline const unsigned char*
read_fast_reference(Tokenizer<Sink>& t, const unsigned char* p, const unsigned char* end)
{
    if (p < end && *p == '#') {
        uint32_t value = 0;
        const unsigned char* semicolon = read_number_written_in_full(p + 1, end, value);
        if (semicolon == nullptr)
            return nullptr;
        t.sink->character(numeric_reference_char(value));
        return semicolon + 1;
    }
    const unsigned char* semicolon = name_written_in_full(p, end);
    if (semicolon == nullptr)
        return nullptr;
    begin_reference(t.reference, false);
    resolve_name_written_in_full(t.reference, p, static_cast<size_t>(semicolon + 1 - p));
    t.return_state = TokenState::data;
    take_reference(t, t.reference.result);
    return semicolon + 1;
}

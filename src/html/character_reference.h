// HTML's character reference states, shared by text, RCDATA and attribute
// values: `&name;`, `&#digits;` and `&#xhex;` as HTML reads them
// ("Character reference state" and the states after it).  A machine of
// its own: the tokenizer begins it at an '&' and hands it bytes until it
// is done, and then takes its result where the reference stands.  The one
// reader of references: the data state runs it at once on the bytes after
// an '&', and only a reference cut by the buffer's end is read on through
// the tokenizer's dispatcher.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "encoding/windows_1252.h"
#include "html/html_chars.h"
#include "html/tokenizer_speed.h"
#include "text/ascii_tables.h"
#include "untag/ascii.h"

enum class ReferenceStep : uint8_t { start, named, numeric, hexadecimal_start, hexadecimal, decimal, done };

// A reference read: up to two characters, then text (what of the bytes
// read is no reference).
struct ReferenceResult {
    char32_t chars[2] = {};
    size_t char_count = 0;
    const unsigned char* text = nullptr;
    size_t text_size = 0;
};

struct CharacterReference {
    ReferenceStep step = ReferenceStep::start;
    bool in_attribute = false;
    // What was read from the '&' on: the '&' and a name (the longest name
    // of HTML's list fits), or "&#" and the 'x' or 'X' of hexadecimal
    // digits, whose value is `value`.
    unsigned char text[kLongestReferenceName + 1] = {'&'};
    size_t size = 1;
    uint32_t value = 0;
    ReferenceResult result;  // once the step is `done`
};

inline void
begin_reference(CharacterReference& r, bool in_attribute)
{
    r.step = ReferenceStep::start;
    r.in_attribute = in_attribute;
    r.size = 1;
    r.value = 0;
}

// The name read after the '&' is complete; `next` is the character after
// it, or -1 at the end of the file.  The fast build finds the names a page
// uses again in a memo (reference_memo.h).
template <Speed speed>
void resolve_named_reference(CharacterReference& r, int next);

namespace reference_steps {

inline constexpr uint32_t kPastLastCodePoint = 0x110000;

// What was read is text, no reference.
inline void
give_back(CharacterReference& r)
{
    r.result = ReferenceResult{};
    r.result.text = r.text;
    r.result.text_size = r.size;
    r.step = ReferenceStep::done;
}

inline void
complete_numeric(CharacterReference& r)
{
    r.result = ReferenceResult{};
    r.result.chars[0] = numeric_reference_char(r.value);
    r.result.char_count = 1;
    r.step = ReferenceStep::done;
}

// "Named character reference state": the letters and digits of a name,
// gathered as far as the longest name of HTML's list reaches.
template <Speed speed>
const unsigned char*
read_name(CharacterReference& r, const unsigned char* p, const unsigned char* end)
{
    size_t room = kLongestReferenceName - (r.size - 1);
    const unsigned char* limit = static_cast<size_t>(end - p) > room ? p + room : end;
    const unsigned char* name = p;
    while (p < limit && is_ascii_alphanumeric(*p))
        ++p;
    std::memcpy(r.text + r.size, name, static_cast<size_t>(p - name));
    r.size += static_cast<size_t>(p - name);
    if (p == end) {
        r.step = ReferenceStep::named;
        return p;
    }
    unsigned char ch = *p;
    if (ch == ';' && r.size - 1 < kLongestReferenceName) {
        r.text[r.size++] = ';';
        // After a ';' the next character never changes the match.
        resolve_named_reference<speed>(r, -1);
        return p + 1;
    }
    resolve_named_reference<speed>(r, ch);
    return p;
}

// "Decimal character reference state" and its hexadecimal twin: the value
// stops growing past the last code point, so that any number of digits is
// read in bounded space.
template <unsigned base>
const unsigned char*
read_digits(CharacterReference& r, const unsigned char* p, const unsigned char* end)
{
    for (; p < end; ++p) {
        int digit = base == 16 ? hex_digit_value(*p) : (is_ascii_digit(*p) ? *p - '0' : -1);
        if (digit < 0) {
            complete_numeric(r);
            return *p == ';' ? p + 1 : p;
        }
        r.value = r.value * base + static_cast<unsigned>(digit);
        if (r.value > kPastLastCodePoint)
            r.value = kPastLastCodePoint;
    }
    r.step = base == 16 ? ReferenceStep::hexadecimal : ReferenceStep::decimal;
    return p;
}

}  // namespace reference_steps

// Where the reference states are entered: in the step the reference is
// in, or right after its '&', as the data state enters them.
enum class ReferenceEntry : uint8_t { in_step, after_ampersand };

// Reads on from `p` until the reference is complete or the bytes end;
// returns where it stopped, with the step it is in kept.  Once the
// reference is complete, the step is `done` and the result is there.
template <Speed speed, ReferenceEntry entry = ReferenceEntry::in_step>
[[gnu::always_inline]] inline const unsigned char*
read_reference(CharacterReference& r, const unsigned char* p, const unsigned char* end)
{
    using namespace reference_steps;
    using Step = ReferenceStep;
    if (p == end)
        return p;
    if constexpr (entry == ReferenceEntry::after_ampersand)
        goto start;
    switch (r.step) {
    case Step::start:
        goto start;
    case Step::named:
        return read_name<speed>(r, p, end);
    case Step::numeric:
        goto numeric;
    case Step::hexadecimal_start:
        goto hexadecimal_start;
    case Step::hexadecimal:
        return read_digits<16>(r, p, end);
    case Step::decimal:
        return read_digits<10>(r, p, end);
    case Step::done:
        return p;
    }
    return p;

start:
    if (*p == '#') {
        r.text[r.size++] = '#';
        if (++p == end) {
            r.step = Step::numeric;
            return p;
        }
        goto numeric;
    }
    if (!is_ascii_alphanumeric(*p)) {
        give_back(r);
        return p;
    }
    return read_name<speed>(r, p, end);

numeric:
    if (*p == 'x' || *p == 'X') {
        r.text[r.size++] = *p;
        if (++p == end) {
            r.step = Step::hexadecimal_start;
            return p;
        }
        goto hexadecimal_start;
    }
    if (!is_ascii_digit(*p)) {
        give_back(r);
        return p;
    }
    return read_digits<10>(r, p, end);

hexadecimal_start:
    if (hex_digit_value(*p) < 0) {
        give_back(r);
        return p;
    }
    return read_digits<16>(r, p, end);
}

// The end of the file inside a reference: what was read is resolved.
template <Speed speed>
void
finish_reference(CharacterReference& r)
{
    using Step = ReferenceStep;
    switch (r.step) {
    case Step::named:
        resolve_named_reference<speed>(r, -1);
        break;
    case Step::hexadecimal:
    case Step::decimal:
        reference_steps::complete_numeric(r);
        break;
    case Step::done:
        break;
    default:
        reference_steps::give_back(r);
    }
}

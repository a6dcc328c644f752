#include "character_reference.h"

#include "ascii_tables.h"
#include "html_chars.h"
#include "windows_1252.h"

namespace {

using S = TokenState;

constexpr char32_t kPastLastCodePoint = 0x110000;

constexpr int
hex_digit_value(unsigned char ch)
{
    if (is_ascii_digit(ch))
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

bool
returns_to_attribute(const CleanTokenizer& t)
{
    return t.return_state == S::attribute_value_double_quoted || t.return_state == S::attribute_value_single_quoted ||
           t.return_state == S::attribute_value_unquoted;
}

void
emit_ampersand_and(CleanTokenizer& t, const char* text, size_t size)
{
    const unsigned char ampersand = '&';
    emit_reference_text(t, &ampersand, 1);
    emit_reference_text(t, reinterpret_cast<const unsigned char*>(text), size);
}

// The name read after the '&' is complete; `next` is the character after
// it, or -1 at the end of the file.  The longest name of HTML's list that
// it begins with is the reference, and what follows that name is text.  In
// an attribute value a name without its ';' followed by '=' or a letter or
// digit is no reference, so that URLs keep their "&copy=1".
void
resolve_named_reference(CleanTokenizer& t, int next)
{
    NamedMatch match = match_named_reference(t.reference, t.reference_size);
    t.state = t.return_state;
    if (match.size > 0 && returns_to_attribute(t) && t.reference[match.size - 1] != ';') {
        int after = match.size < t.reference_size ? static_cast<unsigned char>(t.reference[match.size]) : next;
        if (after == '=' || (after >= 0 && is_ascii_alphanumeric(static_cast<unsigned char>(after))))
            match.size = 0;
    }
    if (match.size == 0) {
        emit_ampersand_and(t, t.reference, t.reference_size);
        return;
    }
    emit_code_point(t, match.first);
    if (match.second != 0)
        emit_code_point(t, match.second);
    emit_reference_text(t, reinterpret_cast<const unsigned char*>(t.reference + match.size),
                        t.reference_size - match.size);
}

void
end_numeric_reference(CleanTokenizer& t)
{
    t.state = t.return_state;
    emit_code_point(t, numeric_reference_char(t.reference_value));
}

const unsigned char*
step_named_character_reference(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    for (; p < end; ++p) {
        unsigned char ch = *p;
        if (t.reference_size == kLongestReferenceName) {
            resolve_named_reference(t, ch);
            return p;
        }
        if (is_ascii_alphanumeric(ch)) {
            t.reference[t.reference_size++] = static_cast<char>(ch);
            continue;
        }
        if (ch == ';') {
            t.reference[t.reference_size++] = ';';
            // After a ';' the next character never changes the match.
            resolve_named_reference(t, -1);
            return p + 1;
        }
        resolve_named_reference(t, ch);
        return p;
    }
    return p;
}

// The digits of a numeric reference; the value stops growing past the
// last code point, so that any number of digits is read in bounded space.
const unsigned char*
step_digits(CleanTokenizer& t, const unsigned char* p, const unsigned char* end, unsigned base)
{
    for (; p < end; ++p) {
        int digit = base == 16 ? hex_digit_value(*p) : (is_ascii_digit(*p) ? *p - '0' : -1);
        if (digit < 0) {
            end_numeric_reference(t);
            return *p == ';' ? p + 1 : p;
        }
        t.reference_value = t.reference_value * base + static_cast<unsigned>(digit);
        if (t.reference_value > kPastLastCodePoint)
            t.reference_value = kPastLastCodePoint;
    }
    return p;
}

}  // namespace

const unsigned char*
step_character_reference(CleanTokenizer& t, const unsigned char* p, const unsigned char* end)
{
    unsigned char ch = *p;
    switch (t.state) {
    case S::character_reference:
        if (is_ascii_alphanumeric(ch)) {
            t.reference_size = 0;
            t.state = S::named_character_reference;
            return p;
        }
        if (ch == '#') {
            t.reference_value = 0;
            t.state = S::numeric_character_reference;
            return p + 1;
        }
        t.state = t.return_state;
        emit_ampersand_and(t, "", 0);
        return p;
    case S::named_character_reference:
        return step_named_character_reference(t, p, end);
    case S::numeric_character_reference:
        if (ch == 'x' || ch == 'X') {
            t.reference_x = static_cast<char>(ch);
            t.state = S::hexadecimal_character_reference_start;
            return p + 1;
        }
        if (is_ascii_digit(ch)) {
            t.state = S::decimal_character_reference;
            return p;
        }
        t.state = t.return_state;
        emit_ampersand_and(t, "#", 1);
        return p;
    case S::hexadecimal_character_reference_start:
        if (hex_digit_value(ch) >= 0) {
            t.state = S::hexadecimal_character_reference;
            return p;
        }
        t.state = t.return_state;
        {
            const char text[] = {'#', t.reference_x};
            emit_ampersand_and(t, text, sizeof text);
        }
        return p;
    case S::hexadecimal_character_reference:
        return step_digits(t, p, end, 16);
    case S::decimal_character_reference:
        return step_digits(t, p, end, 10);
    default:
        return p;
    }
}

void
finish_character_reference(CleanTokenizer& t)
{
    switch (t.state) {
    case S::character_reference:
        t.state = t.return_state;
        emit_ampersand_and(t, "", 0);
        break;
    case S::named_character_reference:
        resolve_named_reference(t, -1);
        break;
    case S::numeric_character_reference:
        t.state = t.return_state;
        emit_ampersand_and(t, "#", 1);
        break;
    case S::hexadecimal_character_reference_start: {
        t.state = t.return_state;
        const char text[] = {'#', t.reference_x};
        emit_ampersand_and(t, text, sizeof text);
        break;
    }
    case S::hexadecimal_character_reference:
    case S::decimal_character_reference:
        end_numeric_reference(t);
        break;
    default:
        break;
    }
}

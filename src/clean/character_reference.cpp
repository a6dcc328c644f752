#include "character_reference.h"

#include <cstring>

#include "fast_paths.h"
#include "html_chars.h"
#include "reference_memo.h"
#include "untag/ascii.h"
#include "windows_1252.h"

namespace {

using Step = ReferenceStep;

constexpr char32_t kPastLastCodePoint = 0x110000;

void
complete(CharacterReference& r, const ReferenceResult& result)
{
    r.result = result;
    r.step = Step::done;
}

// What was read is text, no reference.
ReferenceResult
as_text(const CharacterReference& r)
{
    ReferenceResult result;
    result.text = r.text;
    result.text_size = r.size;
    return result;
}

// The name read after the '&' is complete; `next` is the character after
// it, or -1 at the end of the file.  The longest name of HTML's list that
// it begins with is the reference, and what follows that name is text.  In
// an attribute value a name without its ';' followed by '=' or a letter or
// digit is no reference, so that URLs keep their "&copy=1".
ReferenceResult
resolve_named_reference(const CharacterReference& r, int next)
{
    const char* name = reinterpret_cast<const char*>(r.text + 1);
    size_t name_size = r.size - 1;
    NamedMatch match = clean_fast_paths ? remembered_named_match(name, name_size)
                                        : match_named_reference(name, name_size);
    if (match.size > 0 && r.in_attribute && name[match.size - 1] != ';') {
        int after = match.size < name_size ? static_cast<unsigned char>(name[match.size]) : next;
        if (after == '=' || (after >= 0 && is_ascii_alphanumeric(static_cast<unsigned char>(after))))
            match.size = 0;
    }
    if (match.size == 0)
        return as_text(r);
    ReferenceResult result;
    result.chars[result.char_count++] = match.first;
    if (match.second != 0)
        result.chars[result.char_count++] = match.second;
    result.text = r.text + 1 + match.size;
    result.text_size = name_size - match.size;
    return result;
}

ReferenceResult
numeric_result(const CharacterReference& r)
{
    ReferenceResult result;
    result.chars[result.char_count++] = numeric_reference_char(r.value);
    return result;
}

const unsigned char*
read_name(CharacterReference& r, const unsigned char* p, const unsigned char* end)
{
    for (; p < end; ++p) {
        unsigned char ch = *p;
        if (r.size - 1 == kLongestReferenceName) {
            complete(r, resolve_named_reference(r, ch));
            return p;
        }
        if (is_ascii_alphanumeric(ch)) {
            r.text[r.size++] = ch;
            continue;
        }
        if (ch == ';') {
            r.text[r.size++] = ';';
            // After a ';' the next character never changes the match.
            complete(r, resolve_named_reference(r, -1));
            return p + 1;
        }
        complete(r, resolve_named_reference(r, ch));
        return p;
    }
    return p;
}

// The digits of a numeric reference; the value stops growing past the
// last code point, so that any number of digits is read in bounded space.
const unsigned char*
read_digits(CharacterReference& r, const unsigned char* p, const unsigned char* end, unsigned base)
{
    for (; p < end; ++p) {
        int digit = base == 16 ? hex_digit_value(*p) : (is_ascii_digit(*p) ? *p - '0' : -1);
        if (digit < 0) {
            complete(r, numeric_result(r));
            return *p == ';' ? p + 1 : p;
        }
        r.value = r.value * base + static_cast<unsigned>(digit);
        if (r.value > kPastLastCodePoint)
            r.value = kPastLastCodePoint;
    }
    return p;
}

// The byte `ch` takes the reference on to `next` when `takes`; otherwise
// what was read is text.  Returns whether it did.
bool
take_or_give_back(CharacterReference& r, bool takes, Step next)
{
    if (takes) {
        r.step = next;
        return true;
    }
    complete(r, as_text(r));
    return false;
}

// The byte at `p` is part of the reference, which goes on to `next`.
const unsigned char*
take_byte(CharacterReference& r, unsigned char ch, Step next, const unsigned char* p)
{
    r.text[r.size++] = ch;
    r.step = next;
    return p + 1;
}

}  // namespace

const unsigned char*
read_reference(CharacterReference& r, const unsigned char* p, const unsigned char* end)
{
    unsigned char ch = *p;
    switch (r.step) {
    case Step::start:
        if (ch == '#')
            return take_byte(r, ch, Step::numeric, p);
        take_or_give_back(r, is_ascii_alphanumeric(ch), Step::named);
        return p;
    case Step::named:
        return read_name(r, p, end);
    case Step::numeric:
        if (ch == 'x' || ch == 'X')
            return take_byte(r, ch, Step::hexadecimal_start, p);
        take_or_give_back(r, is_ascii_digit(ch), Step::decimal);
        return p;
    case Step::hexadecimal_start:
        take_or_give_back(r, hex_digit_value(ch) >= 0, Step::hexadecimal);
        return p;
    case Step::hexadecimal:
        return read_digits(r, p, end, 16);
    case Step::decimal:
        return read_digits(r, p, end, 10);
    case Step::done:
        break;
    }
    return p;
}

void
finish_reference(CharacterReference& r)
{
    switch (r.step) {
    case Step::named:
        complete(r, resolve_named_reference(r, -1));
        break;
    case Step::hexadecimal:
    case Step::decimal:
        complete(r, numeric_result(r));
        break;
    case Step::done:
        break;
    default:
        complete(r, as_text(r));
    }
}

void
resolve_name_written_in_full(CharacterReference& r, const unsigned char* name, size_t size)
{
    std::memcpy(r.text + 1, name, size);
    r.size = size + 1;
    complete(r, resolve_named_reference(r, -1));
}

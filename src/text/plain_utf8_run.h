// The fast path of UTF-8 text: whole sequences whose characters are plain
// ASCII text (not empty, no white space, no hard blank, no blank of its
// own before it) are gathered, each by one table look-up, into the words
// that go out as one run; outside preformatted text, so is a single blank
// between two of them, which the layout would write between them as the
// blank it owes.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "encoding/utf8_decoder.h"
#include "encoding/windows_1252.h"
#include "html/html_chars.h"
#include "text/ascii_tables.h"

// Whether `byte` can start a sequence of UTF-8.
constexpr bool
is_utf8_lead(unsigned char byte)
{
    return byte >= 0xC2 && byte <= 0xF4;
}

// Whether a character's ASCII text stands apart from the words around it:
// white space, a hard blank, a blank of its own before it, or nothing.
// The text of any other character is plain, and joins them.
inline bool
stands_apart(const AsciiText& ascii)
{
    return ascii.hard_blank || ascii.spaced || ascii.text.empty() ||
           kTextBytes[static_cast<unsigned char>(ascii.text.front())] == TextByte::space;
}

// The ASCII text of the character at `text`, a byte from 0x80 up, and the
// number of bytes it takes, 0 when its character is not plain or the
// decoder must read it.  A whole sequence is its code point; a byte that
// starts none, or a lead byte with an ASCII byte after it, is its
// Windows-1252 character, as the decoder reads it.  Those single bytes
// are taken only when `single_bytes`.
inline size_t
plain_utf8_char(const unsigned char* text, const unsigned char* end, std::string_view& ascii, bool single_bytes)
{
    char32_t cp;
    size_t taken = whole_utf8_sequence(text, end, cp);
    if (taken == 0) {
        if (!single_bytes || (is_utf8_lead(text[0]) && (end - text < 2 || text[1] >= 0x80)))
            return 0;
        cp = windows_1252_char(text[0]);
        taken = 1;
    }
    AsciiText found = ascii_text(cp);
    if (stands_apart(found)) [[unlikely]]
        return 0;
    ascii = found.text;
    return taken;
}

// Appends a character's ASCII text to the words gathered, which have room
// for it.  The text is mostly a few letters: two copies of a fixed size
// that overlap cover it without a loop over its bytes.
inline void
append_text(unsigned char* words, size_t& gathered, std::string_view text)
{
    unsigned char* to = words + gathered;
    const char* from = text.data();
    size_t size = text.size();
    if (size - 4 <= 4) {
        std::memcpy(to, from, 4);
        std::memcpy(to + size - 4, from + size - 4, 4);
    } else if (size - 2 <= 1) {
        std::memcpy(to, from, 2);
        std::memcpy(to + size - 2, from + size - 2, 2);
    } else if (size == 1) {
        *to = static_cast<unsigned char>(*from);
    } else {
        std::memcpy(to, from, size);
    }
    gathered += size;
}

// Gathers the ASCII texts of the plain characters from `text` on, a byte
// from 0x80 up, into `words`, which holds `gathered` of `capacity` bytes;
// stops before a byte under 0x80 (but a blank joined), bytes the decoder
// must read, a character that is not plain or one whose text does not
// fit, and returns where it stopped.  Single bytes (see plain_utf8_char)
// end the words before the ASCII after them, where the decoder would go
// on with it: the caller allows them only when no hard blank is owed,
// whose placing looks at the first word that follows.
inline const unsigned char*
gather_plain_utf8(const unsigned char* text, const unsigned char* end, unsigned char* words, size_t& gathered,
                  size_t capacity, bool join_blanks, bool single_bytes)
{
    std::string_view ascii;
    while (text < end) {
        size_t blank = 0;
        if (*text == ' ' && join_blanks && gathered > 0 && end - text >= 2 && text[1] >= 0x80)
            blank = 1;
        else if (*text < 0x80)
            break;
        size_t taken = plain_utf8_char(text + blank, end, ascii, single_bytes);
        if (taken == 0 || gathered + blank + ascii.size() > capacity)
            break;
        if (blank != 0)
            words[gathered++] = ' ';
        append_text(words, gathered, ascii);
        text += blank + taken;
    }
    return text;
}

// The fast path of UTF-8 text: whole sequences whose characters are plain
// ASCII text (not empty, no white space, no hard blank) are gathered, each
// by one table look-up, into the words that go out as one run; outside
// preformatted text, so is a single blank between two of them, which the
// layout would write between them as the blank it owes.
#pragma once

#include <cstddef>

#include "ascii_tables.h"
#include "html_chars.h"
#include "utf8_decoder.h"

// The ASCII text of the character of the whole sequence at `text`, and
// the sequence's length, 0 when it is no whole sequence or its character
// is not plain.
inline size_t
plain_utf8_char(const unsigned char* text, const unsigned char* end, std::string_view& ascii)
{
    char32_t cp;
    size_t taken = whole_utf8_sequence(text, end, cp);
    if (taken == 0)
        return 0;
    AsciiText found = ascii_text(cp);
    if (found.hard_blank || found.text.empty() ||
        kTextBytes[static_cast<unsigned char>(found.text.front())] == TextByte::space)
        return 0;
    ascii = found.text;
    return taken;
}

// Gathers the ASCII texts of the plain characters from `text` on, a byte
// from 0x80 up, into `words`, which holds `gathered` of `capacity` bytes;
// stops before a byte under 0x80 (but a blank joined), a sequence that is
// not whole, a character that is not plain or one whose text does not
// fit, and returns where it stopped.
inline const unsigned char*
gather_plain_utf8(const unsigned char* text, const unsigned char* end, unsigned char* words, size_t& gathered,
                  size_t capacity, bool join_blanks)
{
    std::string_view ascii;
    while (text < end) {
        size_t blank = 0;
        if (*text == ' ' && join_blanks && gathered > 0 && end - text >= 2 && text[1] >= 0x80)
            blank = 1;
        else if (*text < 0x80)
            break;
        size_t taken = plain_utf8_char(text + blank, end, ascii);
        if (taken == 0 || gathered + blank + ascii.size() > capacity)
            break;
        if (blank != 0)
            words[gathered++] = ' ';
        for (char ch : ascii)
            words[gathered++] = static_cast<unsigned char>(ch);
        text += blank + taken;
    }
    return text;
}

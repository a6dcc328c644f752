// The layout's text path: the bytes of the page's text, UTF-8 or
// Windows-1252, and the characters of its references, as ASCII words and
// white space.  Every script with a transliteration is in the table of
// ascii_tables.h; each character is looked up alone.
#include "html/html_chars.h"
#include "html/vector_search.h"
#include "layout/layout_parts.h"
#include "text/ascii_tables.h"
#include "text/plain_utf8_run.h"

namespace {

// White space: one blank between words, or in preformatted text a blank,
// a TAB or a line end as it stands.
void
place_white_space(CleanLayout& l, unsigned char ch)
{
    if (l.preformatted == 0) {
        if (!l.at_line_start && l.owed == Break::none && !l.cell_is_empty)
            l.owe_blank = true;
        return;
    }
    if (ch == '\n' || ch == '\r') {
        if (!l.skip_newline)
            owe_line_end(l);
        l.skip_newline = false;
        return;
    }
    l.skip_newline = false;
    unsigned char written = ch == '\t' ? ch : static_cast<unsigned char>(' ');
    begin_text(l);
    emit_line_text(l.run, &written, 1);
}

// One character, as its ASCII text.
[[gnu::always_inline]] inline void
place_char(CleanLayout& l, char32_t cp)
{
    AsciiText ascii = ascii_text(cp);
    if (ascii.text.empty())
        return;
    // A hard blank outside preformatted text waits for the next word: no
    // line begins or ends with one.
    if (ascii.hard_blank) {
        l.skip_newline = false;
        if (l.preformatted > 0) {
            const unsigned char blank = ' ';
            put_words(l, &blank, 1);
        } else if (!l.at_line_start && l.owed == Break::none && !l.cell_is_empty) {
            // A collapsed blank before it stays, as the next may follow it.
            l.hard_blanks += l.owe_blank ? 2 : 1;
            l.owe_blank = false;
        }
        return;
    }
    unsigned char first = static_cast<unsigned char>(ascii.text.front());
    if (ascii.text.size() == 1 && kTextBytes[first] == TextByte::space) {
        place_white_space(l, first);
        return;
    }
    // Outside preformatted text, whose columns stay as written, the blank
    // before a Han syllable collapses with white space like any other; a
    // hard blank before it is blank enough.
    if (ascii.spaced && l.preformatted == 0 && l.hard_blanks == 0)
        place_white_space(l, ' ');
    l.skip_newline = false;
    put_words(l, reinterpret_cast<const unsigned char*>(ascii.text.data()), ascii.text.size());
}

void
place_decoded(CleanLayout& l, const char32_t* chars, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        place_char(l, chars[i]);
}

// Bytes from 0x80 up, and any byte while the decoder holds the start of a
// sequence; returns where the plain bytes begin again.  The ASCII texts of
// the characters are gathered and written as one run of words, up to a
// character that is white space or gives a blank that does not collapse.
// The fast build gathers whole sequences of plain characters first, each
// by one look-up (plain_utf8_run.h); the plain build reads every byte
// through the decoder.
template <Speed speed>
const unsigned char*
put_encoded_text(CleanLayout& l, const unsigned char* text, const unsigned char* end)
{
    unsigned char words[256];
    size_t gathered = 0;
    char32_t chars[kUtf8MostChars];
    while (text < end && (*text >= 0x80 || utf8_holding(l.decoder))) {
        if (speed == Speed::fast && l.byte_chars == nullptr && !utf8_holding(l.decoder)) {
            text = gather_plain_utf8(text, end, words, gathered, sizeof words, l.preformatted == 0, l.hard_blanks == 0);
            if (text == end || *text < 0x80)
                break;
        }
        size_t count;
        size_t taken;
        if (l.byte_chars != nullptr) {
            // A page's byte in its single-byte encoding (page_bytes.h).
            chars[0] = l.byte_chars[*text++ - 0x80];
            count = 1;
        } else if ((taken = utf8_holding(l.decoder) ? 0 : whole_utf8_sequence(text, end, chars[0])) > 0) {
            text += taken;
            count = 1;
        } else {
            count = decode_utf8_byte(l.decoder, *text++, chars);
        }
        for (size_t i = 0; i < count; ++i) {
            AsciiText ascii = ascii_text(chars[i]);
            if (!stands_apart(ascii) && gathered + ascii.text.size() <= sizeof words) {
                append_text(words, gathered, ascii.text);
                continue;
            }
            if (gathered > 0) {
                l.skip_newline = false;
                put_words(l, words, gathered);
                gathered = 0;
            }
            place_char(l, chars[i]);
        }
    }
    if (gathered > 0) {
        l.skip_newline = false;
        put_words(l, words, gathered);
    }
    return text;
}

// Text: outside preformatted text, white space between words collapses
// into one blank, which no line begins or ends with, and runs of words
// with single blanks between them go out whole; preformatted text keeps
// its blanks and TABs, and its line ends end lines.
template <Speed speed>
void
put_text_of(CleanLayout& l, const unsigned char* text, size_t size)
{
    const unsigned char* end = text + size;
    while (text < end) {
        if (utf8_holding(l.decoder)) [[unlikely]] {
            text = put_encoded_text<speed>(l, text, end);
            continue;
        }
        switch (kTextBytes[*text]) {
        case TextByte::space:
            // Outside preformatted text a run of white space is one blank.
            if (l.preformatted == 0) {
                while (++text < end && kTextBytes[*text] == TextByte::space) {
                }
                place_white_space(l, ' ');
            } else {
                place_white_space(l, *text++);
            }
            break;
        case TextByte::dropped:
            ++text;
            break;
        case TextByte::high:
            text = put_encoded_text<speed>(l, text, end);
            break;
        case TextByte::word: {
            l.skip_newline = false;
            const unsigned char* run = text;
            text = l.preformatted > 0 ? end_of_plain_text(text, end) : end_of_words(text, end);
            put_words(l, run, static_cast<size_t>(text - run));
            break;
        }
        }
    }
}

}  // namespace

// The text the layout places of its own (a title, an image's alt text)
// and a page's text in a single-byte encoding, which has no UTF-8 to
// gather, take the fast build in both builds of the machine.
void
put_text(CleanLayout& l, const unsigned char* text, size_t size)
{
    put_text_of<Speed::fast>(l, text, size);
}

template <Speed speed>
void
layout_text(CleanLayout& l, const unsigned char* text, size_t size)
{
    if (l.text_aside) [[unlikely]] {
        if (l.held.holding && hold_text(l, text, size))
            return;
        if (l.in_title && l.page_bytes == nullptr) {
            keep_bytes(l.title, text, size);
            return;
        }
    }
    if (l.page_bytes != nullptr) [[unlikely]] {
        layout_page_bytes(l, text, size);
        return;
    }
    put_text_of<speed>(l, text, size);
}

template void layout_text<Speed::fast>(CleanLayout& l, const unsigned char* text, size_t size);
template void layout_text<Speed::plain>(CleanLayout& l, const unsigned char* text, size_t size);

void
layout_char(CleanLayout& l, char32_t cp)
{
    if (l.text_aside) [[unlikely]] {
        if (l.held.holding && hold_char(l, cp))
            return;
        if (l.in_title) {
            unsigned char bytes[4];
            keep_bytes(l.title, bytes, encode_utf8(cp, bytes));
            return;
        }
    }
    if (utf8_holding(l.decoder))
        end_held_sequence(l);
    place_char(l, cp);
}

void
end_held_sequence(CleanLayout& l)
{
    char32_t chars[kUtf8MostChars];
    size_t count = finish_utf8(l.decoder, chars);
    place_decoded(l, chars, count);
}

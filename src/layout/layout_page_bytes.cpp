// The text of a page in a single-byte encoding: its bytes are placed as
// UTF-8 text is, each byte from 0x80 up read as its character, and a title
// is kept as UTF-8, as every kept text is.
#include "layout/layout_parts.h"

void
layout_page_bytes(CleanLayout& l, const unsigned char* text, size_t size)
{
    if (l.in_title) {
        // A character that does not fit ends the title: the blanks after
        // the text leave no room for more, and collapse when it is placed.
        if (!keep_page_bytes(l.title, *l.page_bytes, text, size)) {
            while (l.title.size < kKeptTextLimit)
                l.title.text[l.title.size++] = ' ';
        }
        return;
    }
    // A kept text's sequence cut short ends before the page's bytes.
    if (utf8_holding(l.decoder)) [[unlikely]]
        end_held_sequence(l);
    l.byte_chars = l.page_bytes->chars;
    put_text(l, text, size);
    l.byte_chars = nullptr;
}

// A page in a single-byte encoding is read as its bytes stand: the
// tokenizer reads them as it reads UTF-8 (ASCII is itself in every such
// encoding), the layout's text path takes each byte from 0x80 up as the
// character `chars` gives it, and what is kept of a tag or a title is made
// UTF-8 as it is kept, to go with the UTF-8 of the references kept with it.
// This saves decoding the text twice: once into UTF-8, once out of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/encoding_tables.h"
#include "layout/kept_text.h"

struct PageBytes {
    // The UTF-8 form of each byte: its bytes in the low three bytes of the
    // value, first byte lowest, and their number in the top byte.
    uint32_t forms[256];
    char16_t chars[128];  // the character of each byte from 0x80 up
};

// The tables of the single-byte `encoding`.
void start_page_bytes(PageBytes& page, Encoding encoding);

// Keeps the UTF-8 of the `size` page bytes at `bytes` in `kept`; false when
// a character does not fit whole: then it and the rest are cut.
inline bool
keep_page_bytes(KeptText& kept, const PageBytes& page, const unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint32_t form = page.forms[bytes[i]];
        const size_t count = form >> 24;
        if (kept.size + count > kKeptTextLimit)
            return false;
        for (size_t k = 0; k < count; ++k)
            kept.text[kept.size++] = static_cast<char>((form >> (8 * k)) & 0xFF);
    }
    return true;
}

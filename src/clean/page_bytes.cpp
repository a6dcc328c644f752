// The tables of a page in a single-byte encoding.
#include "page_bytes.h"

void
start_page_bytes(PageBytes& page, Encoding encoding)
{
    const uint32_t* high = kSingleByteUtf8[static_cast<size_t>(encoding) - static_cast<size_t>(kFirstSingleByte)];
    for (uint32_t byte = 0; byte < 0x80; ++byte)
        page.forms[byte] = byte | uint32_t{1} << 24;
    for (size_t i = 0; i < 0x80; ++i) {
        const uint32_t form = high[i];
        page.forms[0x80 + i] = form;
        // Every character of these encodings is in the Basic Multilingual
        // Plane: two or three bytes of UTF-8.
        const uint32_t b0 = form & 0xFF;
        const uint32_t b1 = (form >> 8) & 0xFF;
        const uint32_t b2 = (form >> 16) & 0xFF;
        const uint32_t cp = (form >> 24) == 2 ? (b0 & 0x1F) << 6 | (b1 & 0x3F)
                                              : (b0 & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
        page.chars[i] = static_cast<char16_t>(cp);
    }
}

// The tables of a page in a single-byte encoding.
#include "encoding/page_bytes.h"

namespace {

// The UTF-8 form of `cp`, U+0080 to U+FFFF, as PageBytes::forms holds it.
constexpr uint32_t
utf8_form(char16_t cp)
{
    if (cp < 0x800)
        return (0xC0U | cp >> 6) | (0x80U | (cp & 0x3FU)) << 8 | uint32_t{2} << 24;
    return (0xE0U | cp >> 12) | (0x80U | ((cp >> 6) & 0x3FU)) << 8 | (0x80U | (cp & 0x3FU)) << 16 | uint32_t{3} << 24;
}

}  // namespace

void
start_page_bytes(PageBytes& page, Encoding encoding)
{
    for (uint32_t byte = 0; byte < 0x80; ++byte)
        page.forms[byte] = byte | uint32_t{1} << 24;
    for (uint32_t byte = 0x80; byte <= 0xFF; ++byte) {
        const char16_t cp = single_byte_char(encoding, static_cast<unsigned char>(byte));
        page.chars[byte - 0x80] = cp;
        page.forms[byte] = utf8_form(cp);
    }
}

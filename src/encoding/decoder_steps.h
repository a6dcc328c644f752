// What the page decoders share: the error character, the steps that write
// UTF-8, and the decoders of their own files.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/page_decoder.h"

namespace page_decoding {

inline constexpr char32_t kError = 0xFFFD;
inline constexpr unsigned char kLfByte = 0x0A;
inline constexpr unsigned char kCrByte = 0x0D;
inline constexpr char32_t kEndOfText = 0x1A;  // Ctrl-Z
inline constexpr int kEndOfQueue = -1;

constexpr bool
in_range(unsigned byte, unsigned low, unsigned high)
{
    return byte >= low && byte <= high;
}

// Writes `cp` as UTF-8 (every code point the decoders give is a scalar
// value) and returns the place after it.
inline unsigned char*
put(unsigned char* o, char32_t cp)
{
    if (cp < 0x80) {
        *o++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *o++ = static_cast<unsigned char>(0xC0 | (cp >> 6));
        *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *o++ = static_cast<unsigned char>(0xE0 | (cp >> 12));
        *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *o++ = static_cast<unsigned char>(0xF0 | (cp >> 18));
        *o++ = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        *o++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return o;
}

// The error of a lead byte whose next byte does not complete it: U+FFFD,
// then the next byte read again when it is ASCII (with no lead held, an
// ASCII byte is itself in every decoder that gets here).
inline unsigned char*
put_error_then(unsigned char* o, unsigned char byte)
{
    o = put(o, kError);
    if (byte < 0x80)
        *o++ = byte;
    return o;
}

// ISO-2022-JP decoder, for one byte or kEndOfQueue.
unsigned char* iso_2022_jp_byte(PageDecoder& d, int byte, unsigned char* o);

// UTF-16 decoder, after its byte-order mark: as decode_page_bytes.
size_t decode_utf16(PageDecoder& d, const unsigned char*& p, const unsigned char* end, unsigned char* out, size_t room);

// The end of a UTF-16 page: a code unit cut short, a held CR.
unsigned char* finish_utf16(PageDecoder& d, unsigned char* o);

}  // namespace page_decoding

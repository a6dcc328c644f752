// The UTF-16 decoders, with the DOS text rules on the characters they
// give: U+001A ends the text, a CR directly before an LF is dropped.
#include "encoding/decoder_steps.h"

namespace page_decoding {

namespace {

// A character of a UTF-16 page, through the DOS text rules.
unsigned char*
put_utf16_char(PageDecoder& d, char32_t cp, unsigned char* o)
{
    if (d.ended)
        return o;
    if (d.holding_cr) {
        d.holding_cr = false;
        if (cp == kLfByte) {
            *o++ = kLfByte;
            return o;
        }
        *o++ = kCrByte;
    }
    if (cp == kEndOfText) {
        d.ended = true;
        return o;
    }
    if (cp == kCrByte) {
        d.holding_cr = true;
        return o;
    }
    return put(o, cp);
}

// UTF-16 decoder, after its byte-order mark.
unsigned char*
utf16_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (!d.holding_byte) {
        d.holding_byte = true;
        d.held_byte = byte;
        return o;
    }
    d.holding_byte = false;
    const char16_t unit = d.encoding == Encoding::utf_16be ? static_cast<char16_t>(d.held_byte << 8 | byte)
                                                           : static_cast<char16_t>(byte << 8 | d.held_byte);
    if (d.lead_surrogate != 0) {
        const char16_t lead = d.lead_surrogate;
        d.lead_surrogate = 0;
        if (in_range(unit, 0xDC00, 0xDFFF))
            return put_utf16_char(d, 0x10000 + ((lead - 0xD800U) << 10) + (unit - 0xDC00U), o);
        // The unit's bytes are read again.
        o = put_utf16_char(d, kError, o);
    }
    if (in_range(unit, 0xD800, 0xDBFF)) {
        d.lead_surrogate = unit;
        return o;
    }
    return put_utf16_char(d, in_range(unit, 0xDC00, 0xDFFF) ? kError : unit, o);
}

}  // namespace

// UTF-16: a whole code unit that is neither a surrogate nor one of the
// characters of the DOS text rules, with nothing held, is put at once.
size_t
decode_utf16(PageDecoder& d, const unsigned char*& p, const unsigned char* end, unsigned char* out, size_t room)
{
    const bool big_endian = d.encoding == Encoding::utf_16be;
    unsigned char* o = out;
    unsigned char* limit = out + (room - kMostUtf8PerByte);
    while (p < end && o <= limit && !d.ended) {
        if (end - p >= 2 && !d.holding_byte && d.lead_surrogate == 0 && !d.holding_cr) {
            const char32_t unit = big_endian ? char32_t{p[0]} << 8 | p[1] : char32_t{p[1]} << 8 | p[0];
            if (unit != kCrByte && unit != kEndOfText && (unit < 0xD800 || unit > 0xDFFF)) {
                o = put(o, unit);
                p += 2;
                continue;
            }
        }
        o = utf16_byte(d, *p++, o);
    }
    if (d.ended)
        p = end;
    return static_cast<size_t>(o - out);
}

unsigned char*
finish_utf16(PageDecoder& d, unsigned char* o)
{
    if (d.holding_byte || d.lead_surrogate != 0) {
        d.holding_byte = false;
        d.lead_surrogate = 0;
        o = put_utf16_char(d, kError, o);
    }
    if (d.holding_cr && !d.ended)
        *o++ = kCrByte;
    d.holding_cr = false;
    return o;
}

}  // namespace page_decoding

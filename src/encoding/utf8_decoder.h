// UTF-8 read a byte at a time, across buffer ends: the bytes of a sequence
// that is not UTF-8 are read as Windows-1252 characters, so a Latin-1 or
// Windows-1252 page reads right too.
//
// A sequence is valid UTF-8 as the Unicode and HTML decoders define it: a
// lead byte C2 to F4 followed by its continuation bytes, the second byte in
// A0-BF after E0 (no overlong form), 80-9F after ED (no surrogate), 90-BF
// after F0 (no overlong form) and 80-8F after F4 (nothing past U+10FFFF),
// every other continuation byte in 80-BF.  Any other byte, and each byte
// held when a sequence is broken off, gives windows_1252_char(byte); the
// byte that broke it off is then read afresh as the start of a sequence.
//
// The caller reads ASCII itself and hands a byte to decode_utf8_byte when
// the byte is 0x80 or above, or when utf8_holding() says bytes are held:
// then an ASCII byte comes back as itself, after the held bytes' characters.
// At the end of the input finish_utf8 gives the characters of the bytes
// still held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/windows_1252.h"

struct Utf8Decoder {
    char32_t bits = 0;           // of the code point, from the bytes held
    unsigned char held[3] = {};  // the lead byte and the continuation bytes after it
    std::uint8_t held_count = 0;
    std::uint8_t needed = 0;      // continuation bytes still to come
    unsigned char lowest = 0x80;  // the range of the next continuation byte
    unsigned char highest = 0xBF;
};

// The most characters one byte gives: three held bytes and itself.
constexpr std::size_t kUtf8MostChars = 4;

constexpr bool
utf8_holding(const Utf8Decoder& decoder)
{
    return decoder.held_count != 0;
}

// Writes the characters of the bytes held, ends the sequence; returns their
// number.
inline std::size_t
release_held_bytes(Utf8Decoder& decoder, char32_t* out)
{
    const std::size_t count = decoder.held_count;
    for (std::size_t i = 0; i < count; ++i)
        out[i] = windows_1252_char(decoder.held[i]);
    decoder = Utf8Decoder{};
    return count;
}

// A lead byte of `needed` continuation bytes, the first of them in
// [lowest, highest].
constexpr void
hold_lead_byte(Utf8Decoder& decoder, std::uint8_t needed, char32_t bits, unsigned char lowest, unsigned char highest)
{
    decoder.needed = needed;
    decoder.bits = bits;
    decoder.lowest = lowest;
    decoder.highest = highest;
}

// `byte` with nothing held: ASCII or a byte that starts no sequence gives
// one character, a lead byte is held.
inline std::size_t
start_utf8_sequence(Utf8Decoder& decoder, unsigned char byte, char32_t* out)
{
    if (byte >= 0xC2 && byte <= 0xDF) {
        hold_lead_byte(decoder, 1, byte & 0x1F, 0x80, 0xBF);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        hold_lead_byte(decoder, 2, byte & 0x0F, byte == 0xE0 ? 0xA0 : 0x80, byte == 0xED ? 0x9F : 0xBF);
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        hold_lead_byte(decoder, 3, byte & 0x07, byte == 0xF0 ? 0x90 : 0x80, byte == 0xF4 ? 0x8F : 0xBF);
    } else {
        out[0] = windows_1252_char(byte);
        return 1;
    }
    decoder.held[0] = byte;
    decoder.held_count = 1;
    return 0;
}

// Reads one byte; writes the characters it completes into `out` and
// returns their number (0 while a sequence is incomplete).
inline std::size_t
decode_utf8_byte(Utf8Decoder& decoder, unsigned char byte, char32_t (&out)[kUtf8MostChars])
{
    if (decoder.needed == 0)
        return start_utf8_sequence(decoder, byte, out);
    if (byte < decoder.lowest || byte > decoder.highest) {
        const std::size_t released = release_held_bytes(decoder, out);
        return released + start_utf8_sequence(decoder, byte, out + released);
    }
    decoder.bits = (decoder.bits << 6) | (byte & 0x3F);
    if (--decoder.needed == 0) {
        out[0] = decoder.bits;
        decoder = Utf8Decoder{};
        return 1;
    }
    decoder.held[decoder.held_count++] = byte;
    decoder.lowest = 0x80;
    decoder.highest = 0xBF;
    return 0;
}

// At the end of the input: writes the characters of the bytes still held
// (a sequence cut short) and returns their number.
inline std::size_t
finish_utf8(Utf8Decoder& decoder, char32_t (&out)[kUtf8MostChars])
{
    return release_held_bytes(decoder, out);
}

// Writes `cp` as UTF-8 into `out` and returns the number of bytes; a
// surrogate or a value past U+10FFFF is written as U+FFFD.
constexpr std::size_t
encode_utf8(char32_t cp, unsigned char (&out)[4])
{
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        cp = kReplacementChar;
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// A whole valid sequence at `text`, read at once: its length, with its
// code point in `cp`, or 0 when the bytes there are not one (the decoder
// then reads them a byte at a time).  The same rules as above.
constexpr std::size_t
whole_utf8_sequence(const unsigned char* text, const unsigned char* end, char32_t& cp)
{
    auto continues = [](unsigned char byte, unsigned char lowest, unsigned char highest) {
        return byte >= lowest && byte <= highest;
    };
    const unsigned char lead = text[0];
    const std::ptrdiff_t left = end - text;
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left < 2 || !continues(text[1], 0x80, 0xBF))
            return 0;
        cp = static_cast<char32_t>((lead & 0x1F) << 6 | (text[1] & 0x3F));
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char lowest = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char highest = lead == 0xED ? 0x9F : 0xBF;
        if (left < 3 || !continues(text[1], lowest, highest) || !continues(text[2], 0x80, 0xBF))
            return 0;
        cp = static_cast<char32_t>((lead & 0x0F) << 12 | (text[1] & 0x3F) << 6 | (text[2] & 0x3F));
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char lowest = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char highest = lead == 0xF4 ? 0x8F : 0xBF;
        if (left < 4 || !continues(text[1], lowest, highest) || !continues(text[2], 0x80, 0xBF) ||
            !continues(text[3], 0x80, 0xBF))
            return 0;
        cp = static_cast<char32_t>((lead & 0x07) << 18 | (text[1] & 0x3F) << 12 | (text[2] & 0x3F) << 6 |
                                   (text[3] & 0x3F));
        return 4;
    }
    return 0;
}

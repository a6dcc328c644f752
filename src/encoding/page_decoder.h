// The decoders of the WHATWG Encoding Standard's multi-byte encodings and
// UTF-16, one byte at a time across buffer ends, writing the page's text as
// UTF-8 for the tokenizer.  UTF-8 itself and the single-byte encodings are
// never decoded here: the tokenizer reads their bytes as they are.
//
// A page read as UTF-16 comes as raw bytes, and the DOS text rules apply
// to its characters: the first U+001A ends the text, a CR directly before
// an LF is dropped.  Every other encoding reads the bytes the text stream
// has already applied those rules to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "encoding/encoding_tables.h"

// The most bytes of UTF-8 that one byte read gives: the characters of
// bytes held back and given again (ISO-2022-JP gives three for an escape
// that is none), each at most 4 bytes.
constexpr size_t kMostUtf8PerByte = 16;

enum class Iso2022JpState : uint8_t { ascii, roman, katakana, lead_byte, trail_byte, escape_start, escape };

struct PageDecoder {
    Encoding encoding = Encoding::windows_1252;
    // The lead bytes of a multi-byte sequence (gb18030's first, second and
    // third; the lead of the others is `first`), 0 for none.
    uint8_t first = 0;
    uint8_t second = 0;
    uint8_t third = 0;
    bool jis0212 = false;  // EUC-JP: the lead 0x8F came
    Iso2022JpState iso_state = Iso2022JpState::ascii;
    Iso2022JpState iso_output_state = Iso2022JpState::ascii;
    bool iso_output = false;  // ISO-2022-JP's output flag
    // UTF-16: the byte of a code unit read, the lead surrogate before it.
    bool holding_byte = false;
    uint8_t held_byte = 0;
    char16_t lead_surrogate = 0;
    // UTF-16's DOS text rules: a CR waits for what follows it; U+001A came.
    bool holding_cr = false;
    bool ended = false;
    bool replaced = false;  // the replacement encoding gave its U+FFFD
};

void start_page_decoder(PageDecoder& decoder, Encoding encoding);

// Decodes the bytes from `p` up to `end` into `out`, while `room` holds at
// least kMostUtf8PerByte more bytes; returns the number of bytes written
// and moves `p` past the bytes read.  One byte of `out` past the bytes
// written may be changed.
size_t decode_page_bytes(PageDecoder& decoder, const unsigned char*& p, const unsigned char* end, unsigned char* out,
                         size_t room);

// The end of the page: the characters of a sequence cut short and of a held
// CR; returns the number of bytes written, at most kMostUtf8PerByte.
size_t finish_page_decoder(PageDecoder& decoder, unsigned char* out);

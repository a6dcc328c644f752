// The Encoding Standard's decoders of the multi-byte encodings, each step
// named as the standard's algorithm has it (ISO-2022-JP and UTF-16 in files
// of their own).  A byte the standard "prepends to the stream" is read
// again here at once, in the state the decoder has then.
#include "encoding/page_decoder.h"

#include <algorithm>
#include <cstring>

#include "encoding/decoder_steps.h"

using namespace page_decoding;

namespace {

// Eight ASCII bytes at `p`, copied at once.
inline bool
copy_ascii_block(const unsigned char*& p, const unsigned char* end, unsigned char*& o)
{
    if (end - p < 8)
        return false;
    uint64_t block;
    std::memcpy(&block, p, 8);
    if ((block & 0x8080808080808080U) != 0)
        return false;
    std::memcpy(o, p, 8);
    p += 8;
    o += 8;
    return true;
}

// The lead byte held, let go: the standard's "set lead to 0x00".
inline unsigned
take_lead(PageDecoder& d)
{
    const unsigned lead = d.first;
    d.first = 0;
    return lead;
}

// What a lead byte and the byte after it give: the code point `cp`, or, for
// 0, the error and the byte read again when it is ASCII.
inline unsigned char*
put_pair(unsigned char* o, char32_t cp, unsigned char byte)
{
    return cp != 0 ? put(o, cp) : put_error_then(o, byte);
}

// A byte that is no character by itself, with no lead byte held: a lead
// byte (`is_lead`) is held, any other byte is an error.
inline unsigned char*
hold_lead(PageDecoder& d, unsigned char byte, bool is_lead, unsigned char* o)
{
    if (!is_lead)
        return put(o, kError);
    d.first = byte;
    return o;
}

char32_t
shift_jis_code_point(unsigned lead, unsigned char byte)
{
    if (!in_range(byte, 0x40, 0x7E) && !in_range(byte, 0x80, 0xFC))
        return 0;
    const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
    const unsigned lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
    const size_t pointer = (lead - lead_offset) * 188 + byte - offset;
    if (in_range(static_cast<unsigned>(pointer), 8836, 10715))
        return static_cast<char32_t>(0xE000 - 8836 + pointer);
    return index_code_point(kJis0208Index, pointer);
}

// Shift_JIS decoder.
unsigned char*
shift_jis_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (d.first != 0)
        return put_pair(o, shift_jis_code_point(take_lead(d), byte), byte);
    if (byte <= 0x80)
        return put(o, byte);
    if (in_range(byte, 0xA1, 0xDF))
        return put(o, 0xFF61 - 0xA1 + byte);
    return hold_lead(d, byte, in_range(byte, 0x81, 0x9F) || in_range(byte, 0xE0, 0xFC), o);
}

// EUC-JP decoder.
unsigned char*
euc_jp_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (d.first == 0x8E && in_range(byte, 0xA1, 0xDF)) {
        d.first = 0;
        return put(o, 0xFF61 - 0xA1 + byte);
    }
    if (d.first == 0x8F && in_range(byte, 0xA1, 0xFE)) {
        d.jis0212 = true;
        d.first = byte;
        return o;
    }
    if (d.first != 0) {
        const unsigned lead = take_lead(d);
        char32_t cp = 0;
        if (in_range(lead, 0xA1, 0xFE) && in_range(byte, 0xA1, 0xFE))
            cp = index_code_point(d.jis0212 ? kJis0212Index : kJis0208Index, (lead - 0xA1) * 94 + byte - 0xA1);
        d.jis0212 = false;
        return put_pair(o, cp, byte);
    }
    if (byte < 0x80)
        return put(o, byte);
    return hold_lead(d, byte, byte == 0x8E || byte == 0x8F || in_range(byte, 0xA1, 0xFE), o);
}

char32_t
big5_code_point(size_t pointer)
{
    char32_t cp = index_code_point(kBig5Index, pointer);
    if (cp != 0 && ((kBig5Plane2[pointer >> 3] >> (pointer & 7)) & 1) != 0)
        cp += 0x20000;
    return cp;
}

// Big5 decoder.
unsigned char*
big5_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (d.first != 0) {
        const unsigned lead = take_lead(d);
        if (!in_range(byte, 0x40, 0x7E) && !in_range(byte, 0xA1, 0xFE))
            return put_error_then(o, byte);
        const unsigned offset = byte < 0x7F ? 0x40 : 0x62;
        const size_t pointer = (lead - 0x81) * 157 + byte - offset;
        // The four pointers that stand for two code points.
        switch (pointer) {
        case 1133:
            return put(put(o, 0x00CA), 0x0304);
        case 1135:
            return put(put(o, 0x00CA), 0x030C);
        case 1164:
            return put(put(o, 0x00EA), 0x0304);
        case 1166:
            return put(put(o, 0x00EA), 0x030C);
        default:
            return put_pair(o, big5_code_point(pointer), byte);
        }
    }
    if (byte < 0x80)
        return put(o, byte);
    return hold_lead(d, byte, in_range(byte, 0x81, 0xFE), o);
}

// EUC-KR decoder.
unsigned char*
euc_kr_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (d.first != 0) {
        const unsigned lead = take_lead(d);
        const char32_t cp =
            in_range(byte, 0x41, 0xFE) ? index_code_point(kEucKrIndex, (lead - 0x81) * 190 + byte - 0x41) : 0;
        return put_pair(o, cp, byte);
    }
    if (byte < 0x80)
        return put(o, byte);
    return hold_lead(d, byte, in_range(byte, 0x81, 0xFE), o);
}

// The index gb18030 ranges code point.
char32_t
gb18030_ranges_code_point(uint32_t pointer)
{
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575)
        return 0;
    if (pointer == 7457)
        return 0xE7C7;
    const Gb18030Range* after =
        std::upper_bound(kGb18030Ranges, kGb18030Ranges + kGb18030RangeCount, pointer,
                         [](uint32_t value, const Gb18030Range& range) { return value < range.pointer; });
    const Gb18030Range& range = after[-1];
    return range.code_point + (pointer - range.pointer);
}

unsigned char* gb18030_byte(PageDecoder& d, unsigned char byte, unsigned char* o);

// A four-byte sequence broken off after its second byte (an ASCII digit)
// or its third: the error, the second byte, then the third (or none) as a
// new first byte and `byte` read again.
unsigned char*
gb18030_broken_off(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    o = put(o, kError);
    *o++ = d.second;
    d.first = d.third;
    d.second = d.third = 0;
    return gb18030_byte(d, byte, o);
}

// gb18030 decoder (gbk's too).
unsigned char*
gb18030_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (d.third != 0) {
        if (!in_range(byte, 0x30, 0x39))
            return gb18030_broken_off(d, byte, o);
        const uint32_t pointer = (((d.first - 0x81U) * 10 + d.second - 0x30U) * 126 + d.third - 0x81U) * 10 + byte -
                                 0x30U;
        d.first = d.second = d.third = 0;
        const char32_t cp = gb18030_ranges_code_point(pointer);
        return put(o, cp != 0 ? cp : kError);
    }
    if (d.second != 0) {
        if (in_range(byte, 0x81, 0xFE)) {
            d.third = byte;
            return o;
        }
        return gb18030_broken_off(d, byte, o);
    }
    if (d.first != 0) {
        if (in_range(byte, 0x30, 0x39)) {
            d.second = byte;
            return o;
        }
        const unsigned lead = take_lead(d);
        const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
        char32_t cp = 0;
        if (in_range(byte, 0x40, 0x7E) || in_range(byte, 0x80, 0xFE))
            cp = index_code_point(kGb18030Index, (lead - 0x81) * 190 + byte - offset);
        return put_pair(o, cp, byte);
    }
    if (byte < 0x80)
        return put(o, byte);
    if (byte == 0x80)
        return put(o, 0x20AC);
    return hold_lead(d, byte, in_range(byte, 0x81, 0xFE), o);
}

template <unsigned char* (*Step)(PageDecoder&, unsigned char, unsigned char*)>
size_t
decode_multi_byte(PageDecoder& d, const unsigned char*& p, const unsigned char* end, unsigned char* out, size_t room)
{
    unsigned char* o = out;
    unsigned char* limit = out + (room - kMostUtf8PerByte);
    while (p < end && o <= limit) {
        // ASCII with no lead byte held is itself.
        if (d.first == 0 && *p < 0x80) {
            if (!copy_ascii_block(p, end, o))
                *o++ = *p++;
            continue;
        }
        o = Step(d, *p++, o);
    }
    return static_cast<size_t>(o - out);
}

template <class Step>
size_t
decode_each_byte(const unsigned char*& p, const unsigned char* end, unsigned char* out, size_t room, Step step)
{
    unsigned char* o = out;
    unsigned char* limit = out + (room - kMostUtf8PerByte);
    while (p < end && o <= limit)
        o = step(*p++, o);
    return static_cast<size_t>(o - out);
}

}  // namespace

void
start_page_decoder(PageDecoder& decoder, Encoding encoding)
{
    decoder = PageDecoder{};
    // gbk's decoder is gb18030's.
    decoder.encoding = encoding == Encoding::gbk ? Encoding::gb18030 : encoding;
}

size_t
decode_page_bytes(PageDecoder& d, const unsigned char*& p, const unsigned char* end, unsigned char* out, size_t room)
{
    switch (d.encoding) {
    case Encoding::shift_jis:
        return decode_multi_byte<shift_jis_byte>(d, p, end, out, room);
    case Encoding::euc_jp:
        return decode_multi_byte<euc_jp_byte>(d, p, end, out, room);
    case Encoding::big5:
        return decode_multi_byte<big5_byte>(d, p, end, out, room);
    case Encoding::euc_kr:
        return decode_multi_byte<euc_kr_byte>(d, p, end, out, room);
    case Encoding::gbk:
    case Encoding::gb18030:
        return decode_multi_byte<gb18030_byte>(d, p, end, out, room);
    case Encoding::iso_2022_jp:
        return decode_each_byte(p, end, out, room,
                                [&d](unsigned char byte, unsigned char* o) { return iso_2022_jp_byte(d, byte, o); });
    case Encoding::utf_16le:
    case Encoding::utf_16be:
        return decode_utf16(d, p, end, out, room);
    case Encoding::replacement: {
        // One U+FFFD for the whole page.
        const bool first_bytes = p != end && !d.replaced;
        p = end;
        if (!first_bytes)
            return 0;
        d.replaced = true;
        return static_cast<size_t>(put(out, kError) - out);
    }
    default:
        // UTF-8 and the single-byte encodings are read as their bytes stand
        // (page_reader.h), and x-user-defined is read as windows-1252:
        // none is decoded here, but bytes are never lost.
        return decode_each_byte(p, end, out, room, [](unsigned char byte, unsigned char* o) {
            *o = byte;
            return o + 1;
        });
    }
}

size_t
finish_page_decoder(PageDecoder& d, unsigned char* out)
{
    unsigned char* o = out;
    switch (d.encoding) {
    case Encoding::iso_2022_jp:
        o = iso_2022_jp_byte(d, kEndOfQueue, o);
        break;
    case Encoding::utf_16le:
    case Encoding::utf_16be:
        o = finish_utf16(d, o);
        break;
    default:
        if (d.first != 0 || d.second != 0 || d.third != 0)
            o = put(o, kError);
        d.first = d.second = d.third = 0;
        break;
    }
    return static_cast<size_t>(o - out);
}

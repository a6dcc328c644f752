// The Encoding Standard's decoders, each step named as the standard's
// algorithm has it.  A byte the standard "prepends to the stream" is read
// again here at once, in the state the decoder has then.
#include "page_decoder.h"

#include <algorithm>
#include <cstring>

namespace {

// Stands in the output for bytes that make no character; put() writes it as three bytes.
constexpr char32_t kError = 0xFFFD;
constexpr unsigned char kLfByte = 0x0A;
constexpr unsigned char kCrByte = 0x0D;
constexpr char32_t kEndOfText = 0x1A;  // Ctrl-Z
// Outside the values of a byte, so that the ISO-2022-JP steps can take the end of the page through
// the same int parameter as a byte.
constexpr int kEndOfQueue = -1;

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
    // Each branch is the next length of UTF-8: U+20AC is at least 0x800 and below 0x10000, so it
    // becomes 0xE2 0x82 0xAC. Nothing here turns a surrogate away; the callers must not pass one.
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
    // A failing byte of 0x80 or more is dropped with its lead. In Shift_JIS 0x82 0xFF gives one
    // U+FFFD, but 0x82 0x3C gives U+FFFD and then '<', so a broken character does not swallow the
    // markup after it.
    if (byte < 0x80)
        *o++ = byte;
    return o;
}

// Eight ASCII bytes at `p`, copied at once.
inline bool
copy_ascii_block(const unsigned char*& p, const unsigned char* end, unsigned char*& o)
{
    // With fewer than eight bytes left nothing is read or moved, and the caller goes on a byte at
    // a time.
    if (end - p < 8)
        return false;
    uint64_t block;
    std::memcpy(&block, p, 8);
    // The top bit of each of the eight bytes is tested at once; one byte of 0x80 or more refuses
    // the whole block, with `p` and `o` unmoved.
    if ((block & 0x8080808080808080U) != 0)
        return false;
    std::memcpy(o, p, 8);
    p += 8;
    o += 8;
    return true;
}

// Shift_JIS decoder.
unsigned char*
shift_jis_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (d.first != 0) {
        const unsigned lead = d.first;
        // The lead is let go before the trail byte is judged, so each way out of this branch
        // leaves nothing held.
        d.first = 0;
        // Trail bytes skip 0x7F, and the offset closes that gap: 0x7E counts as 62 and 0x80 as 63.
        // The lead offset does the same for 0xA0 to 0xDF: lead 0x9F counts as 30 and 0xE0 as 31.
        const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
        const unsigned lead_offset = lead < 0xA0 ? 0x81 : 0xC1;
        if (in_range(byte, 0x40, 0x7E) || in_range(byte, 0x80, 0xFC)) {
            // 188 trail bytes to a lead: 0x82 0xA0 is 1 * 188 + 95 = 283, which is U+3042 in the
            // index.
            const size_t pointer = (lead - lead_offset) * 188 + byte - offset;
            // These pointers are computed, not looked up, and land in the Private Use Area: 0xF0
            // 0x40 is 47 * 188 = 8836, so U+E000.
            if (in_range(static_cast<unsigned>(pointer), 8836, 10715))
                return put(o, static_cast<char32_t>(0xE000 - 8836 + pointer));
            const char32_t cp = index_code_point(kJis0208Index, pointer);
            if (cp != 0)
                return put(o, cp);
        }
        return put_error_then(o, byte);
    }
    if (byte <= 0x80)
        return put(o, byte);
    // Half-width katakana take a single byte: 0xB1 is U+FF71. They must be told apart from the
    // leads on either side of them.
    if (in_range(byte, 0xA1, 0xDF))
        return put(o, 0xFF61 - 0xA1 + byte);
    if (in_range(byte, 0x81, 0x9F) || in_range(byte, 0xE0, 0xFC)) {
        d.first = byte;
        return o;
    }
    return put(o, kError);
}

// EUC-JP decoder.
unsigned char*
euc_jp_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    // 0x8E is followed by one half-width katakana byte, 0x8F by a two-byte character of JIS X
    // 0212. Both are tested before the general case below, where as leads outside 0xA1 to 0xFE
    // they can only give an error.
    if (d.first == 0x8E && in_range(byte, 0xA1, 0xDF)) {
        d.first = 0;
        return put(o, 0xFF61 - 0xA1 + byte);
    }
    if (d.first == 0x8F && in_range(byte, 0xA1, 0xFE)) {
        // The second byte takes the place of 0x8F in `first`, so this flag is what remembers which
        // index the third byte is looked up in.
        d.jis0212 = true;
        d.first = byte;
        return o;
    }
    if (d.first != 0) {
        const unsigned lead = d.first;
        d.first = 0;
        char32_t cp = 0;
        if (in_range(lead, 0xA1, 0xFE) && in_range(byte, 0xA1, 0xFE))
            cp = index_code_point(d.jis0212 ? kJis0212Index : kJis0208Index, (lead - 0xA1) * 94 + byte - 0xA1);
        // Cleared after a failed pair too, or the next two-byte character would be looked up in
        // the JIS X 0212 index.
        d.jis0212 = false;
        return cp != 0 ? put(o, cp) : put_error_then(o, byte);
    }
    if (byte < 0x80)
        return put(o, byte);
    if (byte == 0x8E || byte == 0x8F || in_range(byte, 0xA1, 0xFE)) {
        d.first = byte;
        return o;
    }
    return put(o, kError);
}

// The code point of a Big5 pointer, or 0 for none. kBig5Plane2 has one bit a pointer, telling
// which index entries need 0x20000 added: pointer 1000 is bit 0 of byte 125. An entry of 0 is left
// alone, so that it still reads as unmapped.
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
        const unsigned lead = d.first;
        d.first = 0;
        // Trail bytes come in two runs, 0x40 to 0x7E and 0xA1 to 0xFE, which the offsets join:
        // 0x7E counts as 62 and 0xA1 as 63, 157 in all.
        const unsigned offset = byte < 0x7F ? 0x40 : 0x62;
        if (in_range(byte, 0x40, 0x7E) || in_range(byte, 0xA1, 0xFE)) {
            const size_t pointer = (lead - 0x81) * 157 + byte - offset;
            // The four pointers that stand for two code points.
            switch (pointer) {
            // Tested before the index, which gives one code point at most. 0x88 0x62 is 7 * 157 +
            // 34 = 1133: a letter and a combining mark, both written.
            case 1133:
                return put(put(o, 0x00CA), 0x0304);
            case 1135:
                return put(put(o, 0x00CA), 0x030C);
            case 1164:
                return put(put(o, 0x00EA), 0x0304);
            case 1166:
                return put(put(o, 0x00EA), 0x030C);
            default:
                break;
            }
            const char32_t cp = big5_code_point(pointer);
            if (cp != 0)
                return put(o, cp);
        }
        return put_error_then(o, byte);
    }
    if (byte < 0x80)
        return put(o, byte);
    if (in_range(byte, 0x81, 0xFE)) {
        d.first = byte;
        return o;
    }
    return put(o, kError);
}

// EUC-KR decoder.
unsigned char*
euc_kr_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    if (d.first != 0) {
        const unsigned lead = d.first;
        d.first = 0;
        if (in_range(byte, 0x41, 0xFE)) {
            // The trail bytes are one unbroken run of 190, so a single offset does: 0xB0 0xA1 is
            // 47 * 190 + 96 = 9026.
            const char32_t cp = index_code_point(kEucKrIndex, (lead - 0x81) * 190 + byte - 0x41);
            if (cp != 0)
                return put(o, cp);
        }
        return put_error_then(o, byte);
    }
    if (byte < 0x80)
        return put(o, byte);
    if (in_range(byte, 0x81, 0xFE)) {
        d.first = byte;
        return o;
    }
    return put(o, kError);
}

// The index gb18030 ranges code point.
char32_t
gb18030_ranges_code_point(uint32_t pointer)
{
    // 0 means no character. The four-byte pointers have a hole between 39419 and 189000 and an end
    // at 1237575; without this test the search below would carry the range before the hole on into
    // it.
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575)
        return 0;
    if (pointer == 7457)
        return 0xE7C7;
    // Finds the first range that starts after `pointer`; the one before it holds the pointer. This
    // needs the table sorted by pointer and its first range to start no later than the smallest
    // pointer asked for.
    const Gb18030Range* after =
        std::upper_bound(kGb18030Ranges, kGb18030Ranges + kGb18030RangeCount, pointer,
                         [](uint32_t value, const Gb18030Range& range) { return value < range.pointer; });
    const Gb18030Range& range = after[-1];
    return range.code_point + (pointer - range.pointer);
}

// gb18030 decoder (gbk's too).
unsigned char*
gb18030_byte(PageDecoder& d, unsigned char byte, unsigned char* o)
{
    // The fields fill in order, first, second, third, and the later ones are set only while the
    // earlier are. So the longest sequence is tested first, and `first` being 0 means that nothing
    // is held.
    if (d.third != 0) {
        if (!in_range(byte, 0x30, 0x39)) {
            // The second, the third and this byte are read again: the
            // second is an ASCII digit, the third a new first byte.
            o = put(o, kError);
            *o++ = d.second;
            // The held third byte becomes a lead, and `byte` is judged as its trail. With the
            // other two cleared, the call goes to the two-byte branch and comes back here no more.
            d.first = d.third;
            d.second = d.third = 0;
            return gb18030_byte(d, byte, o);
        }
        // The four bytes are digits of a mixed base, 126 * 10 * 126 * 10: 0x90 0x30 0x81 0x30
        // gives 15 * 10 * 126 * 10 = 189000, the first pointer past the hole.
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
        // The lead is lost but the digit after it is kept as text: 0x81 0x30 0x41 gives U+FFFD,
        // '0' and 'A'.
        o = put(o, kError);
        *o++ = d.second;
        d.first = d.second = 0;
        return gb18030_byte(d, byte, o);
    }
    if (d.first != 0) {
        // A digit is never the trail of a two-byte character (those start at 0x40), so it marks a
        // four-byte one.
        if (in_range(byte, 0x30, 0x39)) {
            d.second = byte;
            return o;
        }
        const unsigned lead = d.first;
        d.first = 0;
        const unsigned offset = byte < 0x7F ? 0x40 : 0x41;
        if (in_range(byte, 0x40, 0x7E) || in_range(byte, 0x80, 0xFE)) {
            const char32_t cp = index_code_point(kGb18030Index, (lead - 0x81) * 190 + byte - offset);
            if (cp != 0)
                return put(o, cp);
        }
        return put_error_then(o, byte);
    }
    if (byte < 0x80)
        return put(o, byte);
    // A lone 0x80 is the euro sign, as in gbk; it is not in the range of the leads below.
    if (byte == 0x80)
        return put(o, 0x20AC);
    if (in_range(byte, 0x81, 0xFE)) {
        d.first = byte;
        return o;
    }
    return put(o, kError);
}

// ISO-2022-JP: the bytes a step gives back, to be read again at once.
struct Iso2022JpAgain {
    // Ints, since kEndOfQueue can be given back as well as a byte.
    int bytes[2] = {};
    size_t count = 0;
};

// The states that read characters: ASCII, Roman, Katakana and lead byte.
unsigned char*
iso_2022_jp_text_byte(PageDecoder& d, int b, unsigned char* o)
{
    using State = Iso2022JpState;
    // These states hold no half-read character, so the end of the page adds nothing.
    if (b == kEndOfQueue)
        return o;
    if (b == 0x1B) {
        d.iso_state = State::escape_start;
        return o;
    }
    // Anything but an escape was read, valid or not, so the next escape does not count as
    // following another directly.
    d.iso_output = false;
    const auto byte = static_cast<unsigned>(b);
    const bool plain = byte < 0x80 && byte != 0x0E && byte != 0x0F;
    switch (d.iso_state) {
    case State::ascii:
        return put(o, plain ? byte : kError);
    case State::roman:
        // Roman is ASCII but for two places: 0x5C is the yen sign and 0x7E the overline.
        if (byte == 0x5C)
            return put(o, 0x00A5);
        if (byte == 0x7E)
            return put(o, 0x203E);
        return put(o, plain ? byte : kError);
    case State::katakana:
        return put(o, in_range(byte, 0x21, 0x5F) ? 0xFF61 - 0x21 + byte : kError);
    default:
        // In the two-byte state even a line feed or a space is an error, until an escape goes back
        // to a one-byte state.
        if (!in_range(byte, 0x21, 0x7E))
            return put(o, kError);
        d.first = static_cast<uint8_t>(byte);
        d.iso_state = State::trail_byte;
        return o;
    }
}

// Reads the second byte of a two-byte character whose lead is in `first`. An ESC here costs the
// lead a U+FFFD but still starts its escape; any other byte returns to the lead byte state,
// whether or not the pair is a character.
unsigned char*
iso_2022_jp_trail_byte(PageDecoder& d, int b, unsigned char* o, Iso2022JpAgain& again)
{
    if (b == 0x1B) {
        d.iso_state = Iso2022JpState::escape_start;
        return put(o, kError);
    }
    d.iso_state = Iso2022JpState::lead_byte;
    if (b == kEndOfQueue) {
        // The end is given back so that it is read once more in the lead byte state, where it ends
        // the page quietly.
        again.bytes[again.count++] = kEndOfQueue;
        return put(o, kError);
    }
    if (!in_range(static_cast<unsigned>(b), 0x21, 0x7E))
        return put(o, kError);
    // Rows of 94: 0x24 0x22 is 3 * 94 + 1 = 283, the pointer that 0x82 0xA0 has in Shift_JIS.
    const char32_t cp = index_code_point(kJis0208Index, (d.first - 0x21U) * 94 + (b - 0x21U));
    return put(o, cp != 0 ? cp : kError);
}

// The state an escape sequence of `lead` (after ESC) and `b` sets, false
// for none.
bool
iso_2022_jp_escape(int lead, int b, Iso2022JpState& state)
{
    using State = Iso2022JpState;
    // After ESC these are "(B", "(J", "(I", "$@" and "$B"; the last two choose the same index.
    // `state` is written only when true is returned.
    if (lead == 0x28 && b == 0x42)
        state = State::ascii;
    else if (lead == 0x28 && b == 0x4A)
        state = State::roman;
    else if (lead == 0x28 && b == 0x49)
        state = State::katakana;
    else if (lead == 0x24 && (b == 0x40 || b == 0x42))
        state = State::lead_byte;
    else
        return false;
    return true;
}

// Reads the last byte of an escape, whose middle byte is in `first`. A known escape sets the
// reading state and also the output state, the one to fall back to when a later escape fails.
unsigned char*
iso_2022_jp_escape_byte(PageDecoder& d, int b, unsigned char* o, Iso2022JpAgain& again)
{
    const int lead = d.first;
    d.first = 0;
    Iso2022JpState next;
    if (iso_2022_jp_escape(lead, b, next)) {
        d.iso_state = d.iso_output_state = next;
        const bool output = d.iso_output;
        d.iso_output = true;
        // Two escapes in a row: the first changed nothing shown.
        return output ? put(o, kError) : o;
    }
    // A failed escape loses only its ESC: in the ASCII state ESC ( X gives U+FFFD, then '(' and
    // 'X' read again as text. The state is put back first, since it decides how they are read.
    d.iso_output = false;
    d.iso_state = d.iso_output_state;
    again.bytes[again.count++] = lead;
    again.bytes[again.count++] = b;
    return put(o, kError);
}

// ISO-2022-JP decoder, for one byte or kEndOfQueue; the bytes it gives
// back go through it in turn (a step gives back at most two, and one
// read again gives back none).
unsigned char*
iso_2022_jp_byte(PageDecoder& d, int byte, unsigned char* o)
{
    // The fullest case is the page's end after ESC $ with two-byte text before it: the end, then
    // 0x24 and the end given back, then the end given back again by the trail byte state. That
    // takes four places.
    int queue[5] = {byte};
    size_t count = 1;
    for (size_t i = 0; i < count; ++i) {
        const int b = queue[i];
        Iso2022JpAgain again;
        switch (d.iso_state) {
        case Iso2022JpState::trail_byte:
            o = iso_2022_jp_trail_byte(d, b, o, again);
            break;
        case Iso2022JpState::escape_start:
            if (b == 0x24 || b == 0x28) {
                d.first = static_cast<uint8_t>(b);
                d.iso_state = Iso2022JpState::escape;
                break;
            }
            // ESC was followed by neither '$' nor '(': the byte after it is read again in the
            // state from before the ESC, so ESC A in ASCII gives U+FFFD and 'A'.
            d.iso_output = false;
            d.iso_state = d.iso_output_state;
            again.bytes[again.count++] = b;
            o = put(o, kError);
            break;
        case Iso2022JpState::escape:
            o = iso_2022_jp_escape_byte(d, b, o, again);
            break;
        default:
            o = iso_2022_jp_text_byte(d, b, o);
            break;
        }
        if (again.count > 0) {
            // What is given back goes right after the place just read. It overwrites nothing
            // unread: of two bytes given back the first is '$' or '(', which a text state takes
            // without giving anything back.
            count = i + 1;
            for (size_t k = 0; k < again.count; ++k)
                queue[count++] = again.bytes[k];
        }
    }
    return o;
}

// A character of a UTF-16 page, through the DOS text rules.
unsigned char*
put_utf16_char(PageDecoder& d, char32_t cp, unsigned char* o)
{
    if (d.ended)
        return o;
    // A CR waits for the character after it: CR LF becomes LF, while before anything else the CR
    // is written first and that character then goes through the rules below.
    if (d.holding_cr) {
        d.holding_cr = false;
        if (cp == kLfByte) {
            *o++ = kLfByte;
            return o;
        }
        *o++ = kCrByte;
    }
    // Ctrl-Z ends the text and is not written; a CR held before it has been written by now.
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
    // The held byte is the first of the two: the high half in big-endian, the low half in
    // little-endian.
    const char16_t unit = d.encoding == Encoding::utf_16be ? static_cast<char16_t>(d.held_byte << 8 | byte)
                                                           : static_cast<char16_t>(byte << 8 | d.held_byte);
    if (d.lead_surrogate != 0) {
        const char16_t lead = d.lead_surrogate;
        d.lead_surrogate = 0;
        // 0xD83D 0xDE00 is 0x10000 + (0x3D << 10) + 0x200 = U+1F600. A lead with no trail after it
        // gives U+FFFD, and the unit then goes on below as if nothing had been held.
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

// UTF-16: a whole code unit that is neither a surrogate nor one of the
// characters of the DOS text rules, with nothing held, is put at once.
size_t
decode_utf16(PageDecoder& d, const unsigned char*& p, const unsigned char* end, unsigned char* out, size_t room)
{
    const bool big_endian = d.encoding == Encoding::utf_16be;
    unsigned char* o = out;
    // A step starts only while kMostUtf8PerByte bytes are free, so none that writes that much or
    // less can overrun. `room` must be at least kMostUtf8PerByte, or the limit falls before `out`.
    unsigned char* limit = out + (room - kMostUtf8PerByte);
    while (p < end && o <= limit && !d.ended) {
        // A unit split between two calls, a surrogate pair and a held CR take the slow path; once
        // nothing is held, whole units are read here again.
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
    // The rest of the page after Ctrl-Z is taken as read, or a caller that loops until `p` reaches
    // `end` would not finish.
    if (d.ended)
        p = end;
    return static_cast<size_t>(o - out);
}

// The loop shared by the decoders whose held state begins with `first`. Step is a template
// argument, so each decoder gets a loop of its own with a direct call. It stops at the end of the
// input or when the room runs short, with `p` at the first byte not read.
template <unsigned char* (*Step)(PageDecoder&, unsigned char, unsigned char*)>
size_t
decode_multi_byte(PageDecoder& d, const unsigned char*& p, const unsigned char* end, unsigned char* out, size_t room)
{
    unsigned char* o = out;
    unsigned char* limit = out + (room - kMostUtf8PerByte);
    while (p < end && o <= limit) {
        // ASCII with no lead byte held is itself.
        if (d.first == 0 && *p < 0x80) {
            // The block copy fails near the end of the input or when one of the next eight bytes
            // is not ASCII; the byte at `p` is known to be ASCII and goes alone. The block needs
            // eight free bytes at `o`, which the limit has to leave.
            if (!copy_ascii_block(p, end, o))
                *o++ = *p++;
            continue;
        }
        o = Step(d, *p++, o);
    }
    return static_cast<size_t>(o - out);
}

// The same loop without the ASCII shortcut, for ISO-2022-JP, where a byte below 0x80 can be half
// of a two-byte character, and for bytes copied as they are.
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

// Must come before the first decode_page_bytes of a page: the whole state is reset, so nothing
// held from an earlier page leaks into this one.
void
start_page_decoder(PageDecoder& decoder, Encoding encoding)
{
    decoder = PageDecoder{};
    // gbk's decoder is gb18030's.
    decoder.encoding = encoding == Encoding::gbk ? Encoding::gb18030 : encoding;
}

// Decodes from `p` into `out`, moves `p` past what was read and returns the bytes written. A page
// can come in pieces cut anywhere, as an unfinished character is kept in `d` until the next call.
// If `p` has not reached `end`, the room ran short and the call is to be repeated;
// finish_page_decoder comes after the last piece.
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
        // The whole input is dropped, on later calls too; an empty first piece does not use up the
        // one U+FFFD.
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

// Writes what the end of the page leaves pending and returns its size. A character cut off by the
// end gives one U+FFFD, however many of its bytes were held.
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
        // An odd byte and an unpaired lead surrogate held together still make one error. It goes
        // through put_utf16_char so that a held CR is written before it, and nothing is after
        // Ctrl-Z.
        if (d.holding_byte || d.lead_surrogate != 0) {
            d.holding_byte = false;
            d.lead_surrogate = 0;
            o = put_utf16_char(d, kError, o);
        }
        // A CR as the last character has no LF to join, so it is written as it is.
        if (d.holding_cr && !d.ended)
            *o++ = kCrByte;
        d.holding_cr = false;
        break;
    default:
        if (d.first != 0 || d.second != 0 || d.third != 0)
            o = put(o, kError);
        d.first = d.second = d.third = 0;
        break;
    }
    return static_cast<size_t>(o - out);
}

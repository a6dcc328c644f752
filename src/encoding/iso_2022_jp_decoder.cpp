// The Encoding Standard's ISO-2022-JP decoder: its states, its escape
// sequences, and the bytes a step gives back to be read again.
#include "encoding/decoder_steps.h"
#include "encoding/encoding_tables.h"

namespace page_decoding {

namespace {

// ISO-2022-JP: the bytes a step gives back, to be read again at once.
struct Iso2022JpAgain {
    int bytes[2] = {};
    size_t count = 0;
};

// The states that read characters: ASCII, Roman, Katakana and lead byte.
unsigned char*
iso_2022_jp_text_byte(PageDecoder& d, int b, unsigned char* o)
{
    using State = Iso2022JpState;
    if (b == kEndOfQueue)
        return o;
    if (b == 0x1B) {
        d.iso_state = State::escape_start;
        return o;
    }
    d.iso_output = false;
    const auto byte = static_cast<unsigned>(b);
    const bool plain = byte < 0x80 && byte != 0x0E && byte != 0x0F;
    switch (d.iso_state) {
    case State::ascii:
        return put(o, plain ? byte : kError);
    case State::roman:
        if (byte == 0x5C)
            return put(o, 0x00A5);
        if (byte == 0x7E)
            return put(o, 0x203E);
        return put(o, plain ? byte : kError);
    case State::katakana:
        return put(o, in_range(byte, 0x21, 0x5F) ? 0xFF61 - 0x21 + byte : kError);
    default:
        if (!in_range(byte, 0x21, 0x7E))
            return put(o, kError);
        d.first = static_cast<uint8_t>(byte);
        d.iso_state = State::trail_byte;
        return o;
    }
}

unsigned char*
iso_2022_jp_trail_byte(PageDecoder& d, int b, unsigned char* o, Iso2022JpAgain& again)
{
    if (b == 0x1B) {
        d.iso_state = Iso2022JpState::escape_start;
        return put(o, kError);
    }
    d.iso_state = Iso2022JpState::lead_byte;
    if (b == kEndOfQueue) {
        again.bytes[again.count++] = kEndOfQueue;
        return put(o, kError);
    }
    if (!in_range(static_cast<unsigned>(b), 0x21, 0x7E))
        return put(o, kError);
    const char32_t cp = index_code_point(kJis0208Index, (d.first - 0x21U) * 94 + (b - 0x21U));
    return put(o, cp != 0 ? cp : kError);
}

// The state an escape sequence of `lead` (after ESC) and `b` sets, false
// for none.
bool
iso_2022_jp_escape(int lead, int b, Iso2022JpState& state)
{
    using State = Iso2022JpState;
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
    d.iso_output = false;
    d.iso_state = d.iso_output_state;
    again.bytes[again.count++] = lead;
    again.bytes[again.count++] = b;
    return put(o, kError);
}

}  // namespace

// ISO-2022-JP decoder, for one byte or kEndOfQueue; the bytes it gives
// back go through it in turn (a step gives back at most two, and one
// read again gives back none).
unsigned char*
iso_2022_jp_byte(PageDecoder& d, int byte, unsigned char* o)
{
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
            count = i + 1;
            for (size_t k = 0; k < again.count; ++k)
                queue[count++] = again.bytes[k];
        }
    }
    return o;
}

}  // namespace page_decoding

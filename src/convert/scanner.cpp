#include <array>
#include <cstring>

#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/records.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The one tag buffer of the run.
char tag_buffer[kTagBufferSize];

// The longest name in the tag table is 10 characters.  A head of a leading
// '/', those 10 and one character more tells every longer text from every
// name; past that a text can match a row only by its first letters.
constexpr size_t kTagHeadSize = 13;

constexpr std::array<bool, 256>
make_special_table(bool line_feed)
{
    std::array<bool, 256> table{};
    table['<'] = true;
    table['&'] = true;
    table[kLf] = line_feed;
    return table;
}

constexpr std::array<bool, 256> kSpecial = make_special_table(false);
constexpr std::array<bool, 256> kSpecialInTable = make_special_table(true);

// The first byte in [p, end) that needs a decision: '<', '&', and an LF
// while a table is open.  `end` when there is none.
const unsigned char*
find_special(const unsigned char* p, const unsigned char* end, bool in_table)
{
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lf = _mm_set1_epi8(in_table ? static_cast<char>(kLf) : '<');
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                                   _mm_cmpeq_epi8(v, lf));
        int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    const std::array<bool, 256>& special = in_table ? kSpecialInTable : kSpecial;
    while (p < end && !special[*p])
        ++p;
    return p;
}

inline char
lower_ascii(unsigned char ch)
{
    return static_cast<char>((ch >= 'A' && ch <= 'Z') ? ch - 'A' + 'a' : ch);
}

// Acts on a tag read in one piece from the buffer: `raw` holds its `size`
// characters as read, before lower-casing.  Only the head of the text can
// decide the action, so only the head is lower-cased, unless a link may be
// written.
void
handle_tag_text(const unsigned char* raw, size_t size)
{
    char head[kTagHeadSize];
    size_t n = 0;
    while (n < size && n < kTagHeadSize - 1 && raw[n] != 0) {
        head[n] = lower_ascii(raw[n]);
        ++n;
    }
    head[n] = 0;
    dispatch_tag(head);
    if (!markup_state.in_anchor || !run_options.keep_urls)
        return;
    for (size_t i = 0; i < size; ++i)
        tag_buffer[i] = lower_ascii(raw[i]);
    tag_buffer[size] = 0;
    emit_link(tag_buffer);
}

void
tag_step_by_char(TextInput& in)
{
    // A tag cut off by the end of the input is no tag: it acts on nothing.
    if (read_tag(in, tag_buffer)) {
        dispatch_tag(tag_buffer);
        emit_link(tag_buffer);
    }
}

// The tag step after a '<', reading the tag straight out of the buffer
// when it lies there whole.
void
tag_step(TextInput& in)
{
    size_t available = static_cast<size_t>(in.limit - in.next);
    size_t scan = available < kTagBufferSize ? available : kTagBufferSize;
    const unsigned char* raw = in.next;
    const void* gt = std::memchr(raw, '>', scan);
    size_t size;
    size_t consumed;
    if (gt != nullptr) {
        size = static_cast<size_t>(static_cast<const unsigned char*>(gt) - raw);
        consumed = size + 1;
    } else if (available >= kTagBufferSize) {
        // 256 characters without a '>': the 256th is lost.
        size = kTagBufferSize - 1;
        consumed = kTagBufferSize;
    } else {
        tag_step_by_char(in);  // the tag goes on past the buffer
        return;
    }
    in.next += consumed;
    if (markup_state.literal_mode) {
        emit_char('<');
        emit_span(raw, consumed);
    }
    handle_tag_text(raw, size);
}

inline void
sort_char(TextInput& in, unsigned char ch)
{
    switch (ch) {
    case '&':
        read_entity(in);
        break;
    case '<':
        tag_step_by_char(in);
        break;
    case kLf:
        if (!markup_state.in_table)
            emit_char(ch);
        break;
    default:
        emit_char(ch);
        break;
    }
}

}  // namespace

void
convert_stream_by_char(TextInput& in)
{
    unsigned char ch = 0;
    while (read_char(in, ch))
        sort_char(in, ch);
}

void
convert_stream(TextInput& in)
{
    for (;;) {
        // The same end as read_char's: a flag already set, or no more input.
        if (in.eof || in.fail || in.bad) {
            in.fail = true;
            return;
        }
        if (in.next == in.limit && !fill_input(in)) {
            in.eof = true;
            in.fail = true;
            return;
        }
        const unsigned char* special = find_special(in.next, in.limit, markup_state.in_table != 0);
        if (special != in.next)
            emit_span(in.next, static_cast<size_t>(special - in.next));
        in.next = const_cast<unsigned char*>(special);
        if (in.next == in.limit)
            continue;
        unsigned char ch = *in.next++;
        if (ch == '<')
            tag_step(in);
        else
            sort_char(in, ch);
    }
}

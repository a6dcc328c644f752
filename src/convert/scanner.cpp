// The character scanner.  `convert_stream_by_char` is the conversion one
// read_char and one emit_char at a time; `convert_stream` gives the same
// bytes working on the input buffer directly: it finds the bytes that need
// a decision through bit masks of 64 bytes at a time, copies the text
// between them in one piece into the output buffer or the pending line, and
// reads tags and entities that lie whole in the buffer without going
// through read_char.
#include <array>
#include <cstdint>
#include <cstring>

#include "untag/ascii.h"
#include "untag/convert.h"
#include "untag/entity_table.h"
#include "untag/line_writer.h"
#include "untag/records.h"
#include "untag/tag_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// On x86 the scan has a second build for processors with AVX2, chosen when
// the run starts.
#if defined(__GNUC__) && defined(__x86_64__)
#define UNTAG_SCAN_AVX2 1
#include <immintrin.h>
#endif

namespace {

// The one tag buffer of the run.
char tag_buffer[kTagBufferSize];

// --- Searching the buffer -------------------------------------------------
//
// The loads may reach up to 64 bytes into the slack after the delivered
// characters (TextInput::kReadSlack): the '<' there is a special byte that
// ends every scan, and the slack holds no '>'.

#if defined(__SSE2__)
inline __m128i
load16(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Bit i set when byte i of the block is `ch`.
inline unsigned
equal_mask(__m128i block, char ch)
{
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(ch))));
}
#else
struct Block {
    const unsigned char* p;
};

inline Block
load16(const unsigned char* p)
{
    return Block{p};
}

inline unsigned
equal_mask(Block block, char ch)
{
    unsigned mask = 0;
    for (unsigned i = 0; i < 16; ++i)
        mask |= static_cast<unsigned>(block.p[i] == static_cast<unsigned char>(ch)) << i;
    return mask;
}
#endif

// What the window of 64 bytes from `start` holds: bit i of `markup` is set
// when byte i is a '<' or a '&', of `line_ends` when it is an LF, of
// `tag_ends` when it is a '>'.
struct Window {
    const unsigned char* start;
    uint64_t markup;
    uint64_t line_ends;
    uint64_t tag_ends;
};

#if defined(__SSE2__)
inline Window
classify_window(const unsigned char* p)
{
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
    const __m128i gt = _mm_set1_epi8('>');
    Window w{p, 0, 0, 0};
    for (unsigned i = 0; i < 4; ++i) {
        __m128i block = load16(p + 16 * i);
        __m128i markup = _mm_or_si128(_mm_cmpeq_epi8(block, lt), _mm_cmpeq_epi8(block, amp));
        auto bits = [i](__m128i hits) {
            return static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * i);
        };
        w.markup |= bits(markup);
        w.line_ends |= bits(_mm_cmpeq_epi8(block, lf));
        w.tag_ends |= bits(_mm_cmpeq_epi8(block, gt));
    }
    return w;
}
#else
inline Window
classify_window(const unsigned char* p)
{
    Window w{p, 0, 0, 0};
    for (unsigned i = 0; i < 64; ++i) {
        w.markup |= static_cast<uint64_t>(p[i] == '<' || p[i] == '&') << i;
        w.line_ends |= static_cast<uint64_t>(p[i] == kLf) << i;
        w.tag_ends |= static_cast<uint64_t>(p[i] == '>') << i;
    }
    return w;
}
#endif

#if UNTAG_SCAN_AVX2
// classify_window, 32 bytes at a time.
[[gnu::target("avx2")]] inline Window
classify_window_avx2(const unsigned char* p)
{
    const __m256i lt = _mm256_set1_epi8('<');
    const __m256i amp = _mm256_set1_epi8('&');
    const __m256i lf = _mm256_set1_epi8(static_cast<char>(kLf));
    const __m256i gt = _mm256_set1_epi8('>');
    Window w{p, 0, 0, 0};
    for (unsigned i = 0; i < 2; ++i) {
        __m256i block = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * i));
        __m256i markup = _mm256_or_si256(_mm256_cmpeq_epi8(block, lt), _mm256_cmpeq_epi8(block, amp));
        // (A lambda would not be built for AVX2.)
        uint32_t markup_bits = static_cast<uint32_t>(_mm256_movemask_epi8(markup));
        uint32_t line_end_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, lf)));
        uint32_t tag_end_bits = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(block, gt)));
        w.markup |= static_cast<uint64_t>(markup_bits) << (32 * i);
        w.line_ends |= static_cast<uint64_t>(line_end_bits) << (32 * i);
        w.tag_ends |= static_cast<uint64_t>(tag_end_bits) << (32 * i);
    }
    return w;
}
#endif

// The characters that a tag step takes from the buffer after the '<' at
// `text` - 1, when none of the first `clear` of them is a '>': up to and
// including the '>', or 256 when there is no '>' among the first 256.  0
// when the buffer ends before either.
size_t
long_tag_length(const unsigned char* text, size_t clear, const unsigned char* limit)
{
    size_t available = static_cast<size_t>(limit - text);
    size_t scan = available < kTagBufferSize ? available : kTagBufferSize;
    for (size_t at = clear; at < scan; at += 16) {
        unsigned mask = equal_mask(load16(text + at), '>');
        if (mask != 0) {
            size_t hit = at + static_cast<size_t>(__builtin_ctz(mask));
            if (hit < scan)
                return hit + 1;
            break;
        }
    }
    return available >= kTagBufferSize ? kTagBufferSize : 0;
}

// The characters that a tag step takes from the buffer after the '<' at
// byte `at` of the window `w`: up to and including the '>', or 256 when
// there is no '>' among the first 256.  0 when the buffer ends before
// either.
inline size_t
tag_length(const Window& w, size_t at, const unsigned char* limit)
{
    size_t start = at + 1;
    uint64_t ends = start < 64 ? w.tag_ends >> start : 0;
    if (ends != 0)
        return static_cast<size_t>(__builtin_ctzll(ends)) + 1;
    return long_tag_length(w.start + start, 64 - start, limit);
}

// --- Tags -------------------------------------------------------------------
//
// What the bulk tag step knows about tags it takes from kTagTable.  It
// measures a lookup text (the tag text after a leading '/') within the
// first kCountedText characters of the tag text: its length up to its
// first NUL, or the number left in the block when it runs on past them.

constexpr unsigned kCountedText = 16;  // one load16 block

// A leading '/', the longest name and one character more lie in the block,
// so a text longer than a name is never counted as long as the name.
static_assert(1 + kLongestTagName + 1 <= kCountedText, "a tag name too long for the counted block");

// The lengths of a lookup text that `row` can take, as bits: bit n for a
// text of n characters; for a prefix, every length from the name's up.
constexpr uint32_t
lengths_taken(const TagEntry& row)
{
    uint32_t compared = static_cast<uint32_t>(compared_length(row));
    return row.match == TagMatch::exact ? uint32_t{1} << compared : ~uint32_t{0} << compared;
}

// For each first character of a lookup text, the lengths at which some row
// can take it and act, counted as above (bit 16 and up: 16 and more).  One
// table for opening and one for closing tags, with links kept and without;
// a tag that no row can act on only sets closing_tag.
constexpr std::array<uint32_t, 256>
make_acting_lengths(bool closing, bool keep_urls)
{
    std::array<uint32_t, 256> table{};
    for (const TagEntry& row : kTagTable) {
        if (!tag_acts(row.acts, closing, keep_urls))
            continue;
        unsigned char first = static_cast<unsigned char>(row.name[0]);
        table[first] |= lengths_taken(row);
        table[upper_ascii(first)] |= lengths_taken(row);
    }
    return table;
}

// By [keep_urls][closing].
constexpr std::array<uint32_t, 256> kActingLengths[2][2] = {
    {make_acting_lengths(false, false), make_acting_lengths(true, false)},
    {make_acting_lengths(false, true), make_acting_lengths(true, true)},
};

// For each first character of a lookup text, the shortest text that can
// make dispatch_tag act, 255 for none; by [keep_urls][closing].  A tag text
// shorter than that only sets closing_tag, whatever NUL it holds.
constexpr std::array<uint8_t, 256>
shortest_acting(const std::array<uint32_t, 256>& lengths)
{
    std::array<uint8_t, 256> shortest{};
    for (size_t ch = 0; ch < 256; ++ch)
        shortest[ch] = lengths[ch] == 0 ? 255 : static_cast<uint8_t>(__builtin_ctz(lengths[ch]));
    return shortest;
}

constexpr std::array<uint8_t, 256> kShortestActing[2][2] = {
    {shortest_acting(kActingLengths[0][0]), shortest_acting(kActingLengths[0][1])},
    {shortest_acting(kActingLengths[1][0]), shortest_acting(kActingLengths[1][1])},
};

// The rows that can take a lookup text whose character `at` is each byte,
// bit i for row i: those whose name has that letter there in either case,
// and those whose compared name is shorter.
constexpr std::array<uint32_t, 256>
make_rows_by_letter(size_t at)
{
    std::array<uint32_t, 256> table{};
    for (size_t i = 0; i < kTagRows; ++i) {
        const TagEntry& row = kTagTable[i];
        for (size_t ch = 0; ch < 256; ++ch) {
            unsigned char letter = at < compared_length(row) ? static_cast<unsigned char>(row.name[at]) : 0;
            if (at >= compared_length(row) || ch == letter || ch == upper_ascii(letter))
                table[ch] |= uint32_t{1} << i;
        }
    }
    return table;
}

// The rows that can take a lookup text of each length, counted as above,
// bit i for row i.
constexpr std::array<uint32_t, kCountedText + 1>
make_rows_by_length()
{
    std::array<uint32_t, kCountedText + 1> table{};
    for (size_t i = 0; i < kTagRows; ++i) {
        for (unsigned length = 0; length <= kCountedText; ++length)
            table[length] |= ((lengths_taken(kTagTable[i]) >> length) & 1) << i;
    }
    return table;
}

static_assert(kTagRows <= 32, "a row of kTagTable is a bit of the row sets");
constexpr std::array<uint32_t, 256> kRowsByFirstLetter = make_rows_by_letter(0);
constexpr std::array<uint32_t, 256> kRowsBySecondLetter = make_rows_by_letter(1);
constexpr std::array<uint32_t, kCountedText + 1> kRowsByLength = make_rows_by_length();

// dispatch_tag on a tag whose lookup text, not lower-cased, lies in the
// buffer at `lookup`, `length` characters counted as above, one at least
// (lookup[1] is then the '>' at the latest).  Only the rows that its first
// two letters and its length leave can take it; they are tried in the
// table's order.
void
act_on_tag(const unsigned char* lookup, unsigned length, int16_t closing)
{
    markup_state.closing_tag = closing;
    uint32_t rows = kRowsByFirstLetter[lookup[0]] & kRowsBySecondLetter[lookup[1]] & kRowsByLength[length];
    for (; rows != 0; rows &= rows - 1) {
        const TagEntry& row = kTagTable[__builtin_ctz(rows)];
        if (row_takes(row, lookup, length, 2)) {
            run_tag_row(row);
            return;
        }
    }
}

// emit_link on the lower-cased tag text.
void
link_from_buffer(const unsigned char* text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        tag_buffer[i] = static_cast<char>(lower_ascii(text[i]));
    tag_buffer[size] = 0;
    emit_link(tag_buffer);
}

// The tag step after the '<' at `text` - 1, for a tag whose `taken`
// characters, up to its '>' (or up to its 256th character), lie in the
// buffer: the same as read_tag, dispatch_tag and emit_link.
[[gnu::noinline]] void
full_tag_from_buffer(const unsigned char* text, size_t taken)
{
    if (markup_state.literal_mode) {
        emit_char('<');
        emit_span(text, taken);
    }
    // The tag text is the characters before the '>' or the lost 256th; the
    // lookup text ends at the first NUL.  With an empty text, text[0] is
    // the '>'.
    size_t size = taken - 1;
    int16_t closing = text[0] == '/' ? 1 : 0;
    unsigned ends = equal_mask(load16(text), 0) | (1u << (size < kCountedText ? size : kCountedText));
    unsigned length = static_cast<unsigned>(__builtin_ctz(ends >> closing));
    const auto& acting = kActingLengths[run_options.keep_urls != 0][closing];
    if (((acting[text[closing]] >> length) & 1) != 0)
        act_on_tag(text + closing, length, closing);
    else
        markup_state.closing_tag = closing;
    if (markup_state.in_anchor && run_options.keep_urls)
        link_from_buffer(text, size);
}

// The common tag, which only sets closing_tag: sets it and returns true
// when the text of the tag after the '<' at `text` - 1 (`taken` characters
// up to its '>' or its lost 256th) is shorter than any that can act.
inline bool
tag_only_sets_closing(const unsigned char* text, size_t taken, const std::array<uint8_t, 256> (&shortest)[2])
{
    // Both first characters are read at once: text[1] lies in the buffer or
    // its slack whatever the tag.
    unsigned char first = text[0];
    unsigned char second = text[1];
    int16_t closing = first == '/' ? 1 : 0;
    unsigned char letter = closing != 0 ? second : first;
    if (taken - 1 - static_cast<size_t>(closing) < shortest[closing][letter]) {
        markup_state.closing_tag = closing;
        return true;
    }
    return false;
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

// --- Entities -----------------------------------------------------------------

// The bytes that end the scan of an entity text in the buffer: its
// terminators, and a NUL, which read_entity skips.
constexpr std::array<bool, 256>
make_entity_stops()
{
    std::array<bool, 256> table{};
    for (int ch = 0; ch < 256; ++ch)
        table[ch] = ch == 0 || is_entity_terminator(static_cast<unsigned char>(ch));
    return table;
}

// The '<' in the slack after the delivered characters ends every entity
// scan in the buffer.
static_assert(is_entity_terminator('<'), "the '<' after the buffer must stop an entity scan");

// The entity step after the '&' at `text` - 1, when its terminator lies in
// the buffer within the bound and no NUL comes before it: the same as
// read_entity.  Returns the character after it, or nullptr to leave the
// entity to read_entity.
inline const unsigned char*
entity_from_buffer(const unsigned char* text, const unsigned char* limit)
{
    static constexpr std::array<bool, 256> kStops = make_entity_stops();
    // The '<' after the delivered characters stops the scan.
    size_t at = 0;
    while (!kStops[text[at]])
        ++at;
    size_t available = static_cast<size_t>(limit - text);
    if (at >= available || at >= kMaxEntityText || text[at] == 0)
        return nullptr;
    size_t length = at + 1;
    if (text[at] == ';' && length <= kLongestEntityName) {
        char name[kLongestEntityName + 1];
        std::memcpy(name, text, length);
        name[length] = 0;
        if (unsigned char decoded = decode_entity(name)) {
            emit_char(decoded);
            return text + length;
        }
    }
    emit_span(text, length);
    return text + length;
}

// --- The scans ----------------------------------------------------------------

// The bits below the lowest set bit of `mask`; all of them for 0.
inline uint64_t
below_first(uint64_t mask)
{
    return (mask - 1) & ~mask;
}

// The commonest states, in which most tags only set closing_tag: literal
// mode off (no tag is echoed), and no link to follow an anchor's tag.
inline bool
in_fast_state()
{
    return !markup_state.literal_mode && !(markup_state.in_anchor && run_options.keep_urls);
}

// Where the fast scan puts text: straight into the output buffer while
// wrapping is off, into the pending line while it is on.  The place or the
// column lives in a local: after a store into either buffer the compiler
// would reload any global it reads.  `park` gives it back before anything
// else writes, `resume` takes it again.
template <bool kWrapping>
struct TextSink;

template <>
struct TextSink<false> {
    unsigned char* place = output_place(output_file);

    void put(const unsigned char* text, size_t size, uint64_t line_ends)
    {
        place = put_short_span(output_file, place, text, size, line_ends);
    }
    void park() { set_output_place(output_file, place); }
    void resume() { place = output_place(output_file); }
};

template <>
struct TextSink<true> {
    size_t column = static_cast<size_t>(line_writer.column);
    size_t max = static_cast<size_t>(effective_line_length());

    void put(const unsigned char* text, size_t size, uint64_t)
    {
        column = place_short_span(column, max, text, size);
    }
    void park() { line_writer.column = static_cast<int16_t>(column); }
    void resume() { column = static_cast<size_t>(line_writer.column); }
};

// Converts the delivered characters in the buffer of `in`, in a table
// (`kInTable`) or not, wrapping (`kWrapping`) or not, in a fast state or
// not (`kEveryTag`: every tag takes the full step).  Returns when the
// characters are used up, after a tag that changed any of these, or after
// a tag or an entity that had to read on past them.
//
// The buffer is looked at through windows of 64 bytes whose special bytes
// and '>'s are known; `base` + `pos` is the next character.  Text needs no
// decision but at '<' and '&', and at an LF while wrapping (it ends the
// pending line) or in a table (it is dropped); elsewhere the LFs of the
// text become CR LF as it is copied out.
template <bool kInTable, bool kWrapping, bool kEveryTag, bool kAvx2>
[[gnu::always_inline]] inline void
scan_buffer(TextInput& in)
{
    auto classify = [](const unsigned char* p) {
#if UNTAG_SCAN_AVX2
        if constexpr (kAvx2)
            return classify_window_avx2(p);
#endif
        return classify_window(p);
    };
    constexpr bool kLineEndsDecide = kInTable || kWrapping;
    const unsigned char* base = in.next;
    const unsigned char* const limit = in.limit;
    const auto& shortest = kShortestActing[run_options.keep_urls != 0];
    TextSink<kWrapping> sink;
    Window w = classify(base);
    size_t pos = 0;
    for (;;) {
        uint64_t ahead = (kLineEndsDecide ? w.markup | w.line_ends : w.markup) & (~uint64_t{0} << pos);
        size_t at = ahead != 0 ? static_cast<size_t>(__builtin_ctzll(ahead)) : 64;
        uint64_t line_ends = kLineEndsDecide ? 0 : (w.line_ends & below_first(ahead)) >> pos;
        sink.put(base + pos, at - pos, line_ends);
        if (ahead == 0) {
            base += 64;
            pos = 0;
            w = classify(base);
            continue;
        }
        const unsigned char* special = base + at;
        if (special == limit) [[unlikely]]
            break;
        const unsigned char* text = special + 1;
        const unsigned char* after;
        if (*special == '<') {
            size_t taken = tag_length(w, at, limit);
            if (taken == 0) [[unlikely]] {
                sink.park();
                in.next = const_cast<unsigned char*>(text);
                tag_step_by_char(in);
                return;
            }
            after = text + taken;
            if (kEveryTag || !tag_only_sets_closing(text, taken, shortest)) [[unlikely]] {
                sink.park();
                full_tag_from_buffer(text, taken);
                if (in_fast_state() == kEveryTag || (markup_state.in_table != 0) != kInTable) {
                    in.next = const_cast<unsigned char*>(after);
                    return;
                }
                sink.resume();
            }
        } else if (kLineEndsDecide && *special == kLf) {
            // Dropped in a table; while wrapping it ends the pending line.
            if (!kInTable) {
                sink.park();
                end_line();
                sink.resume();
            }
            after = text;
        } else {
            sink.park();
            after = entity_from_buffer(text, limit);
            if (after == nullptr) [[unlikely]] {
                in.next = const_cast<unsigned char*>(text);
                read_entity(in);
                return;
            }
            sink.resume();
        }
        pos = static_cast<size_t>(after - base);
        if (pos >= 64) {
            base = after;
            pos = 0;
            w = classify(base);
        }
    }
    sink.park();
    in.next = const_cast<unsigned char*>(limit);
}

// scan_buffer built for SSE2, and on x86 for AVX2.
struct Sse2Scan {
    template <bool kInTable, bool kWrapping, bool kEveryTag>
    static void scan(TextInput& in)
    {
        scan_buffer<kInTable, kWrapping, kEveryTag, false>(in);
    }
};

#if UNTAG_SCAN_AVX2
struct Avx2Scan {
    template <bool kInTable, bool kWrapping, bool kEveryTag>
    [[gnu::target("avx2,bmi,bmi2")]] static void scan(TextInput& in)
    {
        scan_buffer<kInTable, kWrapping, kEveryTag, true>(in);
    }
};

bool
processor_has_avx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
}
#endif

using Scan = void (*)(TextInput&);
// By [in a table][wrapping][every tag].
using ScanTable = std::array<std::array<std::array<Scan, 2>, 2>, 2>;

template <class Build>
constexpr ScanTable
make_scans()
{
    ScanTable table{};
    table[0][0] = {Build::template scan<false, false, false>, Build::template scan<false, false, true>};
    table[0][1] = {Build::template scan<false, true, false>, Build::template scan<false, true, true>};
    table[1][0] = {Build::template scan<true, false, false>, Build::template scan<true, false, true>};
    table[1][1] = {Build::template scan<true, true, false>, Build::template scan<true, true, true>};
    return table;
}

constexpr ScanTable kSse2Scans = make_scans<Sse2Scan>();
#if UNTAG_SCAN_AVX2
constexpr ScanTable kAvx2Scans = make_scans<Avx2Scan>();
#endif

// The build of the scan for this processor, chosen once.
const ScanTable*
best_scans()
{
#if UNTAG_SCAN_AVX2
    static const bool has_avx2 = processor_has_avx2();
    if (has_avx2)
        return &kAvx2Scans;
#endif
    return &kSse2Scans;
}

const ScanTable* chosen_scans = nullptr;

// The scan_buffer for the present state.
void
scan_buffer_in_state(TextInput& in)
{
    if (chosen_scans == nullptr) [[unlikely]]
        chosen_scans = best_scans();
    (*chosen_scans)[markup_state.in_table != 0][run_options.max_line_length > 0][!in_fast_state()](in);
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

bool
allow_avx2_scan(bool allowed)
{
    chosen_scans = allowed ? best_scans() : &kSse2Scans;
    return best_scans() != &kSse2Scans;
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
        scan_buffer_in_state(in);
    }
}

// The record decoder: keys and pages read out of the raw input one buffer
// at a time, their escapes decoded on the way.
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "untag/record_stream.h"

namespace {

constexpr unsigned char kBackslash = '\\';

// The byte an escape stands for, by the byte after its backslash; -1 for
// none.
constexpr std::array<int, 256>
make_escape_table()
{
    std::array<int, 256> table{};
    for (int& entry : table)
        entry = -1;
    table['\\'] = '\\';
    table['t'] = kTab;
    table['n'] = kLf;
    table['r'] = kCr;
    table['0'] = 0;
    return table;
}

constexpr std::array<int, 256> kEscapes = make_escape_table();

// Copies the bytes of `from` up to its first backslash, at most `size`,
// into `to`, which takes `size` bytes; how many.  Scans and copies in one
// pass.
size_t
copy_to_backslash(const unsigned char* from, size_t size, unsigned char* to)
{
    size_t done = 0;
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    while (size - done >= 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, backslash)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + done), block);
        if (mask != 0)
            return done + static_cast<size_t>(__builtin_ctz(mask));
        done += 16;
    }
#endif
    const void* found = std::memchr(from + done, kBackslash, size - done);
    size_t n = found != nullptr ? static_cast<size_t>(static_cast<const unsigned char*>(found) - from) : size;
    std::memcpy(to + done, from + done, n - done);
    return n;
}

// More raw bytes in the buffer; false at the end of the input or when a
// read fails.  Only called once every byte of the buffer is used.
bool
refill(RecordReader& r)
{
    if (r.input_done)
        return false;
    long n = r.host->read(r.file, r.buffer.get(), RecordReader::kBufferSize);
    if (n <= 0) {
        r.input_done = true;
        if (n < 0) {
            r.read_failed = true;
            r.failure = because(r.host->last_error());
        }
        return false;
    }
    r.next = r.buffer.get();
    r.end = r.next + n;
    r.line_end = nullptr;
    return true;
}

inline bool
has_byte(RecordReader& r)
{
    return r.next != r.end || refill(r);
}

void
set_fault(RecordReader& r, RecordFault fault)
{
    if (r.fault == RecordFault::none)
        r.fault = fault;
}

// Skips to the end of the line, its LF read.
void
skip_line(RecordReader& r)
{
    while (has_byte(r)) {
        void* lf = std::memchr(r.next, kLf, static_cast<size_t>(r.end - r.next));
        if (lf != nullptr) {
            r.next = static_cast<unsigned char*>(lf) + 1;
            return;
        }
        r.next = r.end;
    }
}

// Decodes the escape whose backslash has just been read; -1 when the
// escape is unknown or the line ends after the backslash (the fault set,
// the byte after it left unread).
int
take_escape(RecordReader& r)
{
    if (!has_byte(r) || *r.next == kLf) {
        set_fault(r, RecordFault::backslash_ends_line);
        return -1;
    }
    unsigned char after = *r.next;
    int decoded = kEscapes[after];
    if (decoded >= 0) {
        ++r.next;
        return decoded;
    }
    // The byte after the backslash stays unread: a key keeps it.
    if (r.fault == RecordFault::none)
        r.fault_byte = after;
    set_fault(r, RecordFault::unknown_escape);
    return -1;
}

void
keep_key_byte(RecordReader& r, unsigned char ch)
{
    if (r.key.size() == kMaxRecordKey)
        set_fault(r, RecordFault::key_too_long);
    else
        r.key.push_back(static_cast<char>(ch));
}

}  // namespace

void
open_record_reader(RecordReader& reader, DosHost& host, HostFile file)
{
    reader.host = &host;
    reader.file = file;
    reader.next = reader.end = reader.buffer.get();
    reader.line_end = nullptr;
    reader.input_done = reader.read_failed = false;
    reader.failure = Reason{};
    reader.line = 0;
    reader.key.clear();
    reader.fault = RecordFault::none;
    reader.in_page = false;
}

bool
begin_record(RecordReader& r)
{
    r.key.clear();
    r.fault = RecordFault::none;
    r.fault_byte = 0;
    r.in_page = false;
    if (!has_byte(r))
        return false;
    ++r.line;
    while (has_byte(r)) {
        unsigned char ch = *r.next++;
        if (ch == kTab) {
            r.in_page = true;
            return true;
        }
        if (ch == kLf)
            break;
        if (ch == kBackslash) {
            int decoded = take_escape(r);
            if (decoded < 0) {
                // The backslash is kept as a byte of its own, so that the
                // key goes back escaped as it came.
                keep_key_byte(r, kBackslash);
                continue;
            }
            ch = static_cast<unsigned char>(decoded);
        }
        keep_key_byte(r, ch);
    }
    set_fault(r, RecordFault::no_tab);
    return true;
}

long
RecordReader::read_bytes(unsigned char* data, size_t size)
{
    RecordReader& r = *this;
    unsigned char* to = data;
    unsigned char* const to_end = data + size;
    // A malformed record gives no more of its page: its text is dropped.
    while (r.in_page && r.fault == RecordFault::none && to != to_end) {
        if (!has_byte(r)) {
            r.in_page = false;
            break;
        }
        // The plain bytes up to the line's end or the next escape.  The
        // line's end is looked for once per buffer, not once per escape.
        if (r.line_end == nullptr || r.line_end < r.next) {
            void* lf = std::memchr(r.next, kLf, static_cast<size_t>(r.end - r.next));
            r.line_end = lf != nullptr ? static_cast<unsigned char*>(lf) : r.end;
        }
        bool at_lf = r.line_end != r.end;
        size_t n = static_cast<size_t>(r.line_end - r.next);
        size_t room = static_cast<size_t>(to_end - to);
        if (n > room) {
            n = room;
            at_lf = false;
        }
        size_t plain = copy_to_backslash(r.next, n, to);
        to += plain;
        r.next += plain;
        if (plain != n) {
            ++r.next;
            int decoded = take_escape(r);
            if (decoded >= 0)
                *to++ = static_cast<unsigned char>(decoded);
        } else if (at_lf) {
            ++r.next;
            r.in_page = false;
        }
    }
    if (to == data && r.read_failed)
        return -1;
    return to - data;
}

void
finish_record(RecordReader& r)
{
    // The rest of a page the conversion did not read (after a Ctrl-Z, or a
    // fault of the page) is still checked.
    unsigned char rest[4096];
    while (r.in_page && r.fault == RecordFault::none && r.read_bytes(rest, sizeof rest) > 0) {
    }
    if (r.in_page)
        skip_line(r);
    r.in_page = false;
}

std::string
record_fault_text(const RecordReader& r)
{
    switch (r.fault) {
    case RecordFault::none:
        break;
    case RecordFault::no_tab:
        return "no TAB after the key";
    case RecordFault::unknown_escape: {
        unsigned char ch = r.fault_byte;
        if (ch > ' ' && ch < 0x7F)
            return std::string("unknown escape \\") + static_cast<char>(ch);
        char code[8];
        std::snprintf(code, sizeof code, "%02X", ch);
        return std::string("unknown escape: a backslash, then the byte 0x") + code;
    }
    case RecordFault::backslash_ends_line:
        return "a backslash ends the line";
    case RecordFault::key_too_long:
        return "the key is longer than 4096 bytes";
    }
    return {};
}

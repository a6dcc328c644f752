// The output side of the record stream: texts escaped as they are held,
// and the lines written.
#include <array>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "untag/record_stream.h"

namespace {

// The letter after the backslash of each byte that is escaped; 0 for a
// byte that goes as it is.
constexpr std::array<unsigned char, 256>
make_escape_letters()
{
    std::array<unsigned char, 256> table{};
    table['\\'] = '\\';
    table[kTab] = 't';
    table[kLf] = 'n';
    table[kCr] = 'r';
    table[0] = '0';
    return table;
}

constexpr std::array<unsigned char, 256> kEscapeLetters = make_escape_letters();

constexpr const char* kStatusWords[] = {"ok", "bad-record", "bad-ampersand", "no-room", "read-error"};

void
write_text(TextOutput& out, const char* text)
{
    write_output_bytes(out, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

void
note_spill_failure(RecordText& text)
{
    text.failure = because(error_of_errno(errno != 0 ? errno : EIO));
}

// Moves the bytes held in memory to the end of the temporary file.
bool
spill_held(RecordText& text)
{
    errno = 0;
    if (text.spill == nullptr) {
        text.spill = std::tmpfile();
        if (text.spill == nullptr) {
            note_spill_failure(text);
            return false;
        }
    }
    if (text.spilled == 0 && std::fseek(text.spill, 0, SEEK_SET) != 0) {
        note_spill_failure(text);
        return false;
    }
    if (std::fwrite(text.held.get(), 1, text.used, text.spill) != text.used) {
        note_spill_failure(text);
        return false;
    }
    text.spilled += text.used;
    text.used = 0;
    return true;
}

// Writes the part of the text in the temporary file; false when it cannot
// be read back.
bool
write_spilled(TextOutput& out, RecordText& text)
{
    if (text.spilled == 0)
        return true;
    if (std::fflush(text.spill) != 0 || std::fseek(text.spill, 0, SEEK_SET) != 0)
        return false;
    unsigned char chunk[16 * 1024];
    for (size_t left = text.spilled; left != 0;) {
        size_t n = std::fread(chunk, 1, left < sizeof chunk ? left : sizeof chunk, text.spill);
        if (n == 0)
            return false;
        write_output_bytes(out, chunk, n);
        left -= n;
    }
    return true;
}

}  // namespace

const char*
record_status_word(RecordStatus status)
{
    return kStatusWords[static_cast<size_t>(status)];
}

size_t
escape_record_bytes(const unsigned char* data, size_t size, unsigned char* to)
{
    const unsigned char* p = data;
    const unsigned char* const end = data + size;
    unsigned char* const start = to;
#if defined(__SSE2__)
    // Sixteen bytes at a time while none of them is escaped.
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i tab = _mm_set1_epi8(static_cast<char>(kTab));
    const __m128i lf = _mm_set1_epi8(static_cast<char>(kLf));
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
    const __m128i zero = _mm_setzero_si128();
    // A block with escaped bytes goes in 16-byte copies between them, each
    // copy reading at most 16 bytes past the block: the loop keeps 32
    // bytes before the end.
    while (end - p >= 32) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, backslash), _mm_cmpeq_epi8(block, tab)),
                                       _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr)),
                                                    _mm_cmpeq_epi8(block, zero)));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(special));
        size_t done = 0;
        while (mask != 0) {
            size_t at = static_cast<size_t>(__builtin_ctz(mask));
            std::memcpy(to, p + done, 16);
            to += at - done;
            to[0] = '\\';
            to[1] = kEscapeLetters[p[at]];
            to += 2;
            done = at + 1;
            mask &= mask - 1;
        }
        std::memcpy(to, p + done, 16);
        to += 16 - done;
        p += 16;
    }
#endif
    for (; p != end; ++p) {
        unsigned char letter = kEscapeLetters[*p];
        if (letter == 0) {
            *to++ = *p;
        } else {
            *to++ = '\\';
            *to++ = letter;
        }
    }
    return static_cast<size_t>(to - start);
}

RecordText::~RecordText()
{
    if (spill != nullptr)
        std::fclose(spill);
}

bool
RecordText::write_bytes(const unsigned char* data, size_t size)
{
    // Escaped, each byte may take two.
    constexpr size_t kStep = size_t{16} * 1024;
    static_assert(kHeldInMemory > 2 * kStep);
    while (size != 0) {
        size_t n = size < kStep ? size : kStep;
        if (used > kHeldInMemory - 2 * n && !spill_held(*this))
            return false;
        used += escape_record_bytes(data, n, held.get() + used);
        data += n;
        size -= n;
    }
    return true;
}

void
clear_record_text(RecordText& text)
{
    text.used = 0;
    text.spilled = 0;
    text.failure = Reason{};
}

void
write_record_line(TextOutput& out, const std::string& key, RecordStatus status, RecordText& text, bool with_text)
{
    unsigned char escaped[2 * kMaxRecordKey];
    const unsigned char* key_bytes = reinterpret_cast<const unsigned char*>(key.data());
    write_output_bytes(out, escaped, escape_record_bytes(key_bytes, key.size(), escaped));
    write_text(out, "\t");
    write_text(out, record_status_word(status));
    write_text(out, "\t");
    if (with_text) {
        if (!write_spilled(out, text) && !out.bad) {
            out.bad = true;
            out.failure = because(error_of_errno(errno != 0 ? errno : EIO));
        }
        write_output_bytes(out, text.held.get(), text.used);
    }
    write_text(out, "\n");
}

// The text input: the DOS text-mode rules applied in bulk at each refill.
#include <cstring>

#include "untag/byte_lanes.h"
#include "untag/text_stream.h"

namespace {

// Removes in place every CR in [first_cr, end) that directly precedes an
// LF; `first_cr` is the first CR of the block.  Returns the new end.
// Always inlined, into the build for its lanes below.
template <class Lanes>
[[gnu::always_inline]] inline unsigned char*
drop_cr_in_lanes(unsigned char* first_cr, unsigned char* end)
{
    unsigned char* out = first_cr;
    unsigned char* p = first_cr;
    if constexpr (Lanes::kVector) {
        constexpr ptrdiff_t kBlock = static_cast<ptrdiff_t>(Lanes::kWidth);
        while (end - p > 2 * kBlock) {
            uint32_t mask = Lanes::equal_mask(p, static_cast<char>(kCr));
            if (p - out >= 2 * kBlock && (mask & (mask - 1)) == 0) [[likely]] {
                // With at most one CR, the same steps whatever the block
                // holds: stored whole, it puts every byte before the CR in
                // place; the block after the CR goes one place down over it
                // when it is dropped, onto itself otherwise.  The stores end
                // below the unread bytes.
                uint64_t past_block = uint64_t{1} << kBlock;  // `at` for a block without a CR
                size_t at = static_cast<size_t>(__builtin_ctzll(mask | past_block));
                size_t dropped = (mask != 0) & (p[at + 1] == kLf);
                Lanes::copy(out, p);
                Lanes::copy(out + at + 1 - dropped, p + at + 1);
                p += kBlock;
                out += kBlock - dropped;
                continue;
            }
            // Until the output lags two blocks behind, and for a block with
            // more CRs: up to the first CR.  A block is stored whole only
            // when the output lags a block behind, where the store can no
            // longer reach unread bytes.
            if (mask == 0) {
                Lanes::copy(out, p);
                p += kBlock;
                out += kBlock;
                continue;
            }
            size_t at = static_cast<size_t>(__builtin_ctz(mask));
            if (p - out >= kBlock)
                Lanes::copy(out, p);
            else
                std::memmove(out, p, at);
            p += at + 1;
            out += at;
            if (*p != kLf)
                *out++ = kCr;
        }
    }
    for (; p < end; ++p) {
        if (*p == kCr && p + 1 < end && p[1] == kLf)
            continue;
        *out++ = *p;
    }
    return out;
}

#if UNTAG_AVX2_LANES
[[gnu::target("avx2")]] unsigned char*
drop_cr_in_avx2_lanes(unsigned char* first_cr, unsigned char* end)
{
    return drop_cr_in_lanes<Avx2Lanes>(first_cr, end);
}
#endif

unsigned char*
drop_cr_before_lf([[maybe_unused]] const TextInput& in, unsigned char* first_cr, unsigned char* end)
{
#if UNTAG_AVX2_LANES
    if (use_avx2_lanes(in.base_lanes_only))
        return drop_cr_in_avx2_lanes(first_cr, end);
#endif
    return drop_cr_in_lanes<BaseLanes>(first_cr, end);
}

void
reset_input(TextInput& in)
{
    in.host = nullptr;
    in.file = kNoFile;
    in.source = nullptr;
    in.is_open = false;
    in.standard_stream = false;
    in.source_done = false;
    in.holding_cr = false;
    in.raw = false;
    in.base_lanes_only = false;
    in.eof = in.fail = in.bad = false;
    in.failure = Reason{};
    in.next = in.limit = in.buffer;
    in.host_path.clear();
}

}  // namespace

TextInput::~TextInput()
{
    close_input(*this);
}

void
open_input(TextInput& in, DosHost& host, const char* dos_path)
{
    close_input(in);
    reset_input(in);
    in.host_path = host.map_dos_path(dos_path);
    HostFile file = host.open_input(in.host_path);
    if (file == kNoFile) {
        in.fail = true;
        in.failure = because(host.last_error());
        return;
    }
    OpenFileFacts facts;
    bool known = host.file_facts(file, facts);
    if (!known || facts.kind != FileKind::regular) {
        in.failure = known ? because(Rule::not_a_regular_file) : because(host.last_error());
        host.close(file);  // refused unread: how the close went does not matter
        in.fail = true;
        return;
    }
    in.host = &host;
    in.file = file;
    in.identity = facts.identity;
    in.is_open = true;
}

void
open_standard_input(TextInput& in, DosHost& host)
{
    close_input(in);
    reset_input(in);
    in.host = &host;
    in.file = host.standard_input();
    in.fail = in.file == kNoFile;
    in.is_open = !in.fail;
    in.standard_stream = true;
}

void
open_source_input(TextInput& in, ByteSource& source)
{
    close_input(in);
    reset_input(in);
    in.source = &source;
    in.is_open = true;
    in.standard_stream = true;
}

void
close_input(TextInput& in)
{
    // Everything read has been read: how the close went does not matter.
    if (in.file != kNoFile && !in.standard_stream)
        in.host->close(in.file);
    in.file = kNoFile;
    in.is_open = false;
}

namespace {

// Reads into the buffer at `start`: the bytes read, or -1 after a failure
// (which ends the input and sets bad).
long
read_block(TextInput& in, unsigned char* start, size_t room)
{
    long n = in.source != nullptr ? in.source->read_bytes(start, room) : in.host->read(in.file, start, room);
    if (n < 0) {
        in.bad = true;
        in.failure = in.source != nullptr ? in.source->read_failure() : because(in.host->last_error());
        in.source_done = true;
        return -1;
    }
    if (n == 0)
        in.source_done = true;
    return n;
}

// Makes the bytes from the buffer's start to `end` delivered characters:
// the text rules, unless the stream is raw, and the slack after them.
void
deliver_block(TextInput& in, unsigned char* end)
{
    if (!in.raw) {
        if (void* z = std::memchr(in.buffer, kCtrlZ, end - in.buffer)) {
            end = static_cast<unsigned char*>(z);
            in.source_done = true;
        }
        bool cr_at_end = !in.source_done && end > in.buffer && end[-1] == kCr;
        if (cr_at_end)
            --end;  // held until the next block shows what follows it
        in.holding_cr = cr_at_end;
        if (void* cr = std::memchr(in.buffer, kCr, end - in.buffer))
            end = drop_cr_before_lf(in, static_cast<unsigned char*>(cr), end);
    }
    in.limit = end;
    std::memset(end, 0, TextInput::kReadSlack);
    *end = '<';
}

}  // namespace

size_t
peek_raw_input(TextInput& in, size_t count)
{
    in.next = in.limit = in.buffer;
    if (!in.is_open) {
        in.bad = true;
        return 0;
    }
    unsigned char* end = in.buffer;
    while (static_cast<size_t>(end - in.buffer) < count && !in.source_done) {
        long n = read_block(in, end, TextInput::kBufferSize - static_cast<size_t>(end - in.buffer));
        if (n > 0)
            end += n;
    }
    in.limit = end;
    std::memset(end, 0, TextInput::kReadSlack);
    *end = '<';
    return static_cast<size_t>(end - in.buffer);
}

void
keep_raw_input(TextInput& in)
{
    in.raw = true;
}

void
keep_text_input(TextInput& in)
{
    in.raw = false;
    in.base_lanes_only = false;
    deliver_block(in, in.limit);
}

bool
fill_input(TextInput& in)
{
    in.next = in.limit = in.buffer;
    if (!in.is_open) {
        in.bad = true;
        return false;
    }
    while (!in.source_done) {
        unsigned char* start = in.buffer;
        if (in.holding_cr)
            *start++ = kCr;
        size_t room = TextInput::kBufferSize - static_cast<size_t>(start - in.buffer);
        long n = read_block(in, start, room);
        if (n < 0)
            return false;
        deliver_block(in, start + n);
        if (in.limit != in.buffer)
            return true;
    }
    return false;
}

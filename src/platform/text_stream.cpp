#include "untag/text_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host.h"

// A thread writes full output buffers (see below); Windows builds write in
// place.
#if !defined(_WIN32)
#define UNTAG_WRITE_BEHIND 1
#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#endif

namespace {

// Removes in place every CR in [first_cr, end) that directly precedes an
// LF; `first_cr` is the first CR of the block.  Returns the new end.
unsigned char*
drop_cr_before_lf(unsigned char* first_cr, unsigned char* end)
{
    unsigned char* out = first_cr;
    unsigned char* p = first_cr;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8(static_cast<char>(kCr));
    while (end - p > 32) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr)));
        if (p - out >= 32 && (mask & (mask - 1)) == 0) [[likely]] {
            // With at most one CR, the same steps whatever the block holds:
            // stored whole, it puts every byte before the CR in place; the
            // 16 bytes after the CR go one place down over it when it is
            // dropped, onto themselves otherwise.  The stores end below the
            // unread bytes.
            size_t at = static_cast<size_t>(__builtin_ctz(mask | 0x10000));  // 16 without a CR
            size_t dropped = (mask != 0) & (p[at + 1] == kLf);
            __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 1 - dropped), after);
            p += 16;
            out += 16 - dropped;
            continue;
        }
        // Until the output lags 32 bytes behind, and for a block with more
        // CRs: up to the first CR.  A block is stored whole only when the
        // output lags 16 behind, where the store can no longer reach unread
        // bytes.
        if (mask == 0) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
            p += 16;
            out += 16;
            continue;
        }
        size_t at = static_cast<size_t>(__builtin_ctz(mask));
        if (p - out >= 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), block);
        else
            std::memmove(out, p, at);
        p += at + 1;
        out += at;
        if (*p != kLf)
            *out++ = kCr;
    }
#endif
    for (; p < end; ++p) {
        if (*p == kCr && p + 1 < end && p[1] == kLf)
            continue;
        *out++ = *p;
    }
    return out;
}

// Reads raw bytes into `dest`; 0 at the end of the source, -1 on failure.
long
read_raw(TextInput& in, unsigned char* dest, size_t room)
{
    if (in.memory != nullptr || in.fd < 0) {
        size_t n = std::min(room, in.memory_left);
        if (in.memory_chunk != 0)
            n = std::min(n, in.memory_chunk);
        if (n != 0)
            std::memcpy(dest, in.memory, n);
        in.memory += n;
        in.memory_left -= n;
        return static_cast<long>(n);
    }
    for (;;) {
        ssize_t n = ::read(in.fd, dest, room);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR)
            return -1;
    }
}

void
reset_input(TextInput& in)
{
    in.fd = -1;
    in.memory = nullptr;
    in.memory_left = 0;
    in.memory_chunk = 0;
    in.is_open = false;
    in.source_done = false;
    in.holding_cr = false;
    in.eof = in.fail = in.bad = false;
    in.next = in.limit = in.buffer;
}

}  // namespace

TextInput::~TextInput()
{
    close_input(*this);
}

void
open_input(TextInput& in, const char* dos_path)
{
    close_input(in);
    reset_input(in);
    int fd = open_regular_file(dos_path);
    if (fd < 0) {
        in.fail = true;
        return;
    }
    in.fd = fd;
    in.is_open = true;
}

void
open_input_memory(TextInput& in, const void* data, size_t size, size_t chunk)
{
    close_input(in);
    reset_input(in);
    static const unsigned char kNothing = 0;
    in.memory = size != 0 ? static_cast<const unsigned char*>(data) : &kNothing;
    in.memory_left = size;
    in.memory_chunk = chunk;
    in.is_open = true;
}

void
close_input(TextInput& in)
{
    if (in.fd >= 0)
        ::close(in.fd);
    in.fd = -1;
    in.is_open = false;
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
        long n = read_raw(in, start, TextInput::kBufferSize - (start - in.buffer));
        if (n < 0) {
            in.bad = true;
            in.source_done = true;
            return false;
        }
        unsigned char* end = start + n;
        if (n == 0) {
            in.source_done = true;
        } else if (void* z = std::memchr(start, kCtrlZ, n)) {
            end = static_cast<unsigned char*>(z);
            in.source_done = true;
        }
        bool cr_at_end = !in.source_done && end > in.buffer && end[-1] == kCr;
        if (cr_at_end)
            --end;  // held until the next block shows what follows it
        in.holding_cr = cr_at_end;
        if (void* cr = std::memchr(in.buffer, kCr, end - in.buffer))
            end = drop_cr_before_lf(static_cast<unsigned char*>(cr), end);
        in.limit = end;
        std::memset(end, 0, TextInput::kReadSlack);
        *end = '<';
        if (in.limit != in.buffer)
            return true;
    }
    return false;
}

// --- Output --------------------------------------------------------------

namespace {

// The memory sink of an output stream opened with open_output_memory.
std::string& memory_sink()
{
    static std::string sink;
    return sink;
}

// Writes all `size` bytes to `fd`; false when a write fails.
bool
write_all(int fd, const unsigned char* data, size_t size)
{
    while (size != 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void
write_raw(TextOutput& out, const unsigned char* data, size_t size)
{
    if (out.bad)
        return;
    if (out.to_memory) {
        memory_sink().append(reinterpret_cast<const char*>(data), size);
        return;
    }
    if (!write_all(out.fd, data, size))
        out.bad = true;
}

}  // namespace

// --- Write-behind ------------------------------------------------------------
//
// Writing a buffer costs the system a good part of the time it takes to
// convert the text that fills it.  So on POSIX hosts, once a file's text
// outgrows a few buffers, a second thread writes the full buffers while the
// next one fills in a spare; flush_output and close_output wait for it.
// The bytes reach the file in the same order, and a failed write sets bad
// as before, by the next hand-over at the latest.  Smaller files never
// start the thread.

#if UNTAG_WRITE_BEHIND

struct WriteBehind {
    // Buffers besides the output's own: the conversion goes on filling one
    // while the thread has up to this many full ones still to write, so a
    // thread that wakes late does not hold it up.
    static constexpr size_t kSpares = 3;
    static constexpr size_t kBuffers = kSpares + 1;

    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    int fd = -1;
    // The full buffers in the order they were filled, the one being written
    // first: `queued` of them from `first` on, round the ring.
    std::array<unsigned char*, kBuffers> full{};
    std::array<size_t, kBuffers> full_size{};
    size_t first = 0;
    size_t queued = 0;
    // The buffers written out, free to fill.
    std::array<unsigned char*, kBuffers> empty{};
    size_t empty_count = 0;
    bool failed = false;
    bool stopping = false;
    bool asleep = false;  // the thread waits for a full buffer
    unsigned char spares[kSpares][TextOutput::kBufferSize + TextOutput::kShortWrite];

    WriteBehind()
    {
        for (auto& spare : spares)
            empty[empty_count++] = spare;
    }
};

namespace {

void
write_behind_loop(WriteBehind& behind)
{
    std::unique_lock<std::mutex> hold(behind.lock);
    for (;;) {
        behind.asleep = true;
        behind.changed.wait(hold, [&behind] { return behind.queued != 0 || behind.stopping; });
        behind.asleep = false;
        if (behind.queued == 0)
            return;
        unsigned char* data = behind.full[behind.first];
        size_t size = behind.full_size[behind.first];
        // After a failed write nothing more is written, as in write_raw.
        bool skip = behind.failed;
        hold.unlock();
        bool written = skip || write_all(behind.fd, data, size);
        hold.lock();
        behind.failed = behind.failed || !written;
        behind.first = (behind.first + 1) % WriteBehind::kBuffers;
        --behind.queued;
        behind.empty[behind.empty_count++] = data;
        behind.changed.notify_all();
    }
}

// Waits until the thread has written all it was given; its failure sets bad.
void
wait_for_write_behind(TextOutput& out)
{
    WriteBehind& behind = *out.behind;
    std::unique_lock<std::mutex> hold(behind.lock);
    if (behind.asleep && behind.queued != 0)
        behind.changed.notify_all();
    behind.changed.wait(hold, [&behind] { return behind.queued == 0; });
    if (behind.failed)
        out.bad = true;
}

// Starts the thread for `out`; false when the host cannot, and the bytes are
// then written in place.
bool
start_write_behind(TextOutput& out)
{
    auto behind = std::make_unique<WriteBehind>();
    behind->fd = out.fd;
    try {
        behind->thread = std::thread(write_behind_loop, std::ref(*behind));
    } catch (const std::system_error&) {
        return false;
    }
    out.behind = behind.release();
    return true;
}

void
stop_write_behind(TextOutput& out)
{
    if (out.behind == nullptr)
        return;
    wait_for_write_behind(out);
    {
        std::lock_guard<std::mutex> hold(out.behind->lock);
        out.behind->stopping = true;
    }
    out.behind->changed.notify_all();
    out.behind->thread.join();
    // The buffer is empty here: the output goes back to its own.
    out.buffer = out.own;
    delete out.behind;
    out.behind = nullptr;
}

// A file's first buffers are written in place: starting the thread costs
// about what writing them does, and most pages never fill more.
constexpr size_t kBuffersWrittenInPlace = 3;

// Hands the buffer to the thread and takes a free one, waiting only while
// every other buffer is still to be written; false when it is written in
// place instead.
bool
write_behind(TextOutput& out)
{
    if (out.to_memory || ++out.buffers_passed <= kBuffersWrittenInPlace)
        return false;
    if (out.bad)
        return true;  // nothing more is written, as in write_raw
    if (out.behind == nullptr && !start_write_behind(out))
        return false;
    WriteBehind& behind = *out.behind;
    std::unique_lock<std::mutex> hold(behind.lock);
    if (behind.failed) {
        out.bad = true;
        return true;  // nothing more is written, as in write_raw
    }
    size_t last = (behind.first + behind.queued) % WriteBehind::kBuffers;
    behind.full[last] = out.buffer;
    behind.full_size[last] = out.used;
    ++behind.queued;
    // Waking the thread costs a system call: a sleeping thread is woken
    // for two full buffers, or when the output has no other buffer to fill.
    if (behind.asleep && (behind.queued >= 2 || behind.empty_count == 0))
        behind.changed.notify_all();
    behind.changed.wait(hold, [&behind] { return behind.empty_count != 0; });
    out.buffer = behind.empty[--behind.empty_count];
    return true;
}

}  // namespace

#else

namespace {

void
wait_for_write_behind(TextOutput&)
{
}

void
stop_write_behind(TextOutput&)
{
}

bool
write_behind(TextOutput&)
{
    return false;
}

}  // namespace

#endif

TextOutput::~TextOutput()
{
    close_output(*this);
}

OutputOpening
open_output(TextOutput& out, const char* dos_path)
{
    if (out.is_open) {
        out.fail = true;
        return OutputOpening::kFailed;
    }
    int fd = -1;
    OutputOpening found = open_output_file(dos_path, fd, out.identity);
    if (found == OutputOpening::kFailed)
        out.fail = true;
    if (found != OutputOpening::kOpened)
        return found;
    out.fd = fd;
    out.is_open = true;
    out.to_memory = false;
    out.used = 0;
    out.buffers_passed = 0;
    return found;
}

void
truncate_output(TextOutput& out)
{
    if (!out.is_open || out.to_memory)
        return;
    if (!truncate_open_file(out.fd))
        out.fail = true;
}

void
open_output_memory(TextOutput& out)
{
    if (out.is_open) {
        out.fail = true;
        return;
    }
    memory_sink().clear();
    out.fd = -1;
    out.is_open = true;
    out.to_memory = true;
    out.used = 0;
}

const unsigned char*
output_memory(const TextOutput&, size_t& size)
{
    size = memory_sink().size();
    return reinterpret_cast<const unsigned char*>(memory_sink().data());
}

void
write_output(TextOutput& out, const unsigned char* data, size_t size)
{
    const unsigned char* end = data + size;
    while (data != end) {
        if (out.used > TextOutput::kBufferSize - 2)
            pass_output_on(out);
        // Up to the next LF, or as far as the buffer takes.
        size_t room = TextOutput::kBufferSize - 1 - out.used;
        size_t n = static_cast<size_t>(end - data) < room ? static_cast<size_t>(end - data) : room;
        const void* lf = std::memchr(data, kLf, n);
        if (lf != nullptr)
            n = static_cast<size_t>(static_cast<const unsigned char*>(lf) - data);
        std::memcpy(out.buffer + out.used, data, n);
        out.used += n;
        data += n;
        if (lf != nullptr) {
            out.buffer[out.used++] = kCr;
            out.buffer[out.used++] = kLf;
            ++data;
        }
    }
}

void
pass_output_on(TextOutput& out)
{
    if (out.used != 0 && out.is_open && !write_behind(out))
        write_raw(out, out.buffer, out.used);
    out.used = 0;
}

void
flush_output(TextOutput& out)
{
    if (out.behind != nullptr)
        wait_for_write_behind(out);
    if (out.used != 0 && out.is_open)
        write_raw(out, out.buffer, out.used);
    out.used = 0;
}

void
close_output(TextOutput& out)
{
    if (!out.is_open)
        return;
    flush_output(out);
    stop_write_behind(out);
    if (out.fd >= 0 && ::close(out.fd) != 0)
        out.fail = true;
    out.fd = -1;
    out.is_open = false;
    out.to_memory = false;
}

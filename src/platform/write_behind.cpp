// The write-behind of the text output.
//
// Writing a buffer costs the system a good part of the time it takes to
// convert the text that fills it.  So on POSIX hosts, once a file's text
// outgrows a few buffers, a second thread writes the full buffers while the
// next one fills in a spare; flush_output and close_output wait for it.
// The bytes reach the file in the same order, and a failed write sets bad
// as before, by the next hand-over at the latest.  Smaller files never
// start the thread.  Only a host that allows it gets the thread (see
// DosHost::writes_behind); elsewhere every buffer is written in place, in
// the calling thread.
#include "write_behind.h"

// Windows builds write in place.
#if !defined(_WIN32)
#define UNTAG_WRITE_BEHIND 1
#endif

#if UNTAG_WRITE_BEHIND

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

struct WriteBehind {
    // Buffers besides the output's own: the conversion goes on filling one
    // while the thread has up to this many full ones still to write, so a
    // thread that wakes late does not hold it up.
    static constexpr size_t kSpares = 3;
    static constexpr size_t kBuffers = kSpares + 1;

    std::thread thread;
    std::mutex lock;
    std::condition_variable changed;
    DosHost* host = nullptr;
    HostFile file = kNoFile;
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
    SystemError error;  // why the failed write did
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
        bool written = skip || behind.host->write(behind.file, data, size);
        // The host keeps the error of each thread apart: read it here.
        SystemError error = written ? SystemError{} : behind.host->last_error();
        hold.lock();
        if (!written && !behind.failed)
            behind.error = error;
        behind.failed = behind.failed || !written;
        behind.first = (behind.first + 1) % WriteBehind::kBuffers;
        --behind.queued;
        behind.empty[behind.empty_count++] = data;
        behind.changed.notify_all();
    }
}

}  // namespace

void
wait_for_write_behind(TextOutput& out)
{
    WriteBehind& behind = *out.behind;
    std::unique_lock<std::mutex> hold(behind.lock);
    if (behind.asleep && behind.queued != 0)
        behind.changed.notify_all();
    behind.changed.wait(hold, [&behind] { return behind.queued == 0; });
    if (behind.failed && !out.bad) {
        SystemError error = behind.error;
        hold.unlock();
        fail_output(out, because(error));
    }
}

namespace {

// Starts the thread for `out`; false when the host cannot, and the bytes are
// then written in place.
bool
start_write_behind(TextOutput& out)
{
    auto behind = std::make_unique<WriteBehind>();
    behind->host = out.host;
    behind->file = out.file;
    try {
        behind->thread = std::thread(write_behind_loop, std::ref(*behind));
    } catch (const std::system_error&) {
        return false;
    }
    out.behind = behind.release();
    return true;
}

}  // namespace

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

namespace {

// A file's first buffers are written in place: starting the thread costs
// about what writing them does, and most pages never fill more.
constexpr size_t kBuffersWrittenInPlace = 3;

}  // namespace

bool
write_behind(TextOutput& out)
{
    if (!out.host->writes_behind() || ++out.buffers_passed <= kBuffersWrittenInPlace)
        return false;
    if (out.bad)
        return true;  // nothing more is written, as in write_raw
    if (out.behind == nullptr && !start_write_behind(out))
        return false;
    WriteBehind& behind = *out.behind;
    std::unique_lock<std::mutex> hold(behind.lock);
    if (behind.failed) {
        SystemError error = behind.error;
        hold.unlock();
        fail_output(out, because(error));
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

#else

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

#endif

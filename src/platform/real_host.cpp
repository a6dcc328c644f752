#include "real_host.h"

#include <cerrno>
#include <cstdio>

namespace {

// Each thread's own: the write-behind thread writes while the run goes on.
thread_local SystemError last_failure;

}  // namespace

void
RealHost::note_errno()
{
    last_failure = error_of_errno(errno);
}

void
RealHost::note_error(SystemError error)
{
    last_failure = error;
}

SystemError
RealHost::last_error() const
{
    // With no failure noted the answer is still an error, of kind other and number 0.
    return last_failure.failed() ? last_failure : SystemError{ErrorKind::other, 0};
}

void
RealHost::console_write(const char* text)
{
    std::fputs(text, stdout);
}

void
RealHost::console_flush()
{
    std::fflush(stdout);
}

void
RealHost::console_read(char* line, size_t size)
{
    // fgets needs room for one character and the ending zero. End of input or a read error gives
    // an empty line, not the text of an earlier one.
    if (size < 2 || std::fgets(line, static_cast<int>(size), stdin) == nullptr)
        line[0] = 0;
}

void
RealHost::console_error(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

bool
RealHost::write(HostFile file, const unsigned char* data, size_t size)
{
    while (size != 0) {
        long n = write_some(file, data, size);
        // Zero bytes written would repeat the loop forever, so it counts as a failure, and its
        // error is noted here.
        if (n <= 0) {
            if (n == 0)
                note_error({ErrorKind::input_output, 0});
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool
RealHost::open_closed_standard_streams()
{
    // In turn, so that the lowest free descriptor is the one to fill.
    for (int fd = 0; fd <= 2; ++fd) {
        if (standard_stream_open(fd))
            continue;
        int null = open_null_device(fd == 0);
        if (null < 0)
            return false;
        // When the null device landed on `fd` itself there is nothing to copy, and closing it
        // would undo the opening.
        if (null != fd) {
            bool placed = copy_descriptor(null, fd);
            close_descriptor(null);
            if (!placed)
                return false;
        }
        standard_stream_opened(fd);
    }
    return true;
}

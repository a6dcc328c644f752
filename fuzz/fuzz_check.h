// What the fuzz targets share: the end of a run as an exception, and the
// report of a failed property.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "untag/driver.h"

// The process exit of report_error and the usage text, caught by a target.
struct RunEnded {
    int status;
};

[[noreturn]] inline void
throw_run_ended(int status)
{
    throw RunEnded{status};
}

// Turns the process exit into RunEnded for as long as it lives.
struct ExitOverride {
    ExitOverride() { set_exit_handler(throw_run_ended); }
    ~ExitOverride() { set_exit_handler(nullptr); }
    ExitOverride(const ExitOverride&) = delete;
    ExitOverride& operator=(const ExitOverride&) = delete;
};

// fuzz/run.sh runs the targets with -close_fd_mask=2, so that the error
// lines of the tool itself ("bad ampersand code", "Missing length value")
// stay out of the log.  libFuzzer closes the error stream after
// LLVMFuzzerInitialize; a copy taken there keeps the reports visible.
inline FILE*&
property_stream()
{
    static FILE* stream = stderr;
    return stream;
}

inline void
keep_property_stream()
{
    int fd = ::dup(2);
    if (fd < 0)
        return;
    if (FILE* copy = ::fdopen(fd, "w"))
        property_stream() = copy;
}

#ifdef UNTAG_FUZZ_REPLAY
// Replayed by the test suite: a failed property is a test failure.
struct PropertyFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void
fail(const char* what)
{
    throw PropertyFailed(what);
}
#else
[[noreturn]] inline void
fail(const char* what)
{
    std::fprintf(property_stream(), "property failed: %s\n", what);
    std::fflush(property_stream());
    std::abort();
}
#endif

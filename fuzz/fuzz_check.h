// What the fuzz targets share: the report of a failed property.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

#include "untag/run_end.h"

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

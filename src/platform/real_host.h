// What the real hosts (POSIX, Windows) share: the console through the
// standard C streams, writes of every byte, and the standard streams
// opened at start.  Each host gives the few system calls these are made of.
#pragma once

#include <cstddef>

#include "untag/dos_host.h"

struct RealHost : DosHost {
    void console_write(const char* text) override;
    void console_flush() override;
    void console_read(char* line, size_t size) override;
    void console_error(const char* text) override;
    bool write(HostFile file, const unsigned char* data, size_t size) override;
    bool open_closed_standard_streams() override;
    SystemError last_error() const override;
    HostFile standard_input() override { return 0; }
    HostFile standard_output() override { return 1; }

protected:
    // Keeps the failure of this thread's call that failed last: errno as
    // the C library left it, or an error of the host's own.
    static void note_errno();
    static void note_error(SystemError error);

    // Writes some of the bytes, at least one: how many; -1 on failure, its
    // error noted.
    virtual long write_some(HostFile file, const unsigned char* data, size_t size) = 0;
    // Whether the standard stream `fd` (0, 1, 2) is open.
    virtual bool standard_stream_open(int fd) = 0;
    // Opens the null device for reading or writing; -1 on failure.
    virtual int open_null_device(bool reading) = 0;
    // Makes `fd` a copy of `null`; false on failure.
    virtual bool copy_descriptor(int null, int fd) = 0;
    virtual void close_descriptor(int fd) = 0;
    // `fd` has been opened on the null device.
    virtual void standard_stream_opened(int) {}
};

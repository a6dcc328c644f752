/*
 * Passes console text straight to the C streams; a read that gets nothing leaves an empty line,
 * and error text is flushed.
 */
#include <cstdio>

#include "host.h"

void
write_standard_output(const char* text)
{
    std::fputs(text, stdout);
}

void
flush_standard_output()
{
    std::fflush(stdout);
}

void
read_standard_input(char* line, size_t size)
{
    if (size < 2 || std::fgets(line, static_cast<int>(size), stdin) == nullptr)
        line[0] = 0;
}

void
write_standard_error(const char* text)
{
    std::fputs(text, stderr);
    std::fflush(stderr);
}

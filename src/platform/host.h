// What the real hosts (POSIX, Windows) share: their console, through the
// standard C streams.
#pragma once

#include <cstddef>

void write_standard_output(const char* text);
void flush_standard_output();
// fgets on standard input; an empty text at its end.
void read_standard_input(char* line, size_t size);
void write_standard_error(const char* text);

// The run driver: command line, prompt, options, start-time filter, the
// loop over the matching files, errors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "untag/dos_host.h"
#include "untag/records.h"
#include "untag/run_end.h"

// The typed line, the paths composed from it, and the copies of the short
// options: 79 characters and the terminator.  The paths of the command line
// are as long as the host takes.
constexpr size_t kPathSize = 80;

// The whole run on `host`, which every part of it is handed; its exit
// status.
// The console is flushed and the output file closed at its end, however it
// ends.
int run_untag(DosHost& host, int argc, char** argv);

void parse_option(RunState& run, DosHost& host, const char* option_text);
// An option of the command line: as parse_option, but the output folder of
// /out= is taken as typed.
void parse_command_line_option(RunState& run, DosHost& host, const char* option_text);
// A command-line argument that begins with "--" (and is not "--" alone,
// the end of the options) is one of the long options, acted on, or an
// error that ends the run; false for any other argument.
bool parse_long_option(RunState& run, DosHost& host, const char* argument);
void print_usage(DosHost& host);
// Converts a line-length value: blanks and tabs, a sign, digits; saturates
// to 16 bits.
int16_t parse_line_length(const char* value);
// Cuts a typed line at every '/' or '-', handing each option to
// parse_option; what is left is the file specification.
void split_typed_line(RunState& run, DosHost& host, char* line);

// The output name of an input path: the directory part, the name up to its
// last '.', then ".txt" ("a.b.htm" gives "a.b.txt").
std::string derive_output_name(const char* input_path);

// Reads the clock once into run_state's start time.
void take_start_time(RunState& run, DosHost& host);
// True when a page last written at `written` (seconds since 1970 UTC) is
// to be skipped as newer than the run.
bool is_after_start(const RunState& run, long long written);

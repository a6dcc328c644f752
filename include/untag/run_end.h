// How a run ends before its last match: an error, the usage text, a long
// option that only informs.
#pragma once

#include <string>

#include "untag/reason.h"

struct DosHost;
struct RunState;

// What ends the run early, caught by run_untag (and by the tests and fuzz
// targets that call the parts of a run directly).
struct RunEnded {
    int status;
    // The lines of the error that ended it, for the error stream.
    std::string error_lines;
};

// Ends the run with status 1 and the lines of an error, which run_untag
// writes to the error stream: the message, one space and the argument
// (none when nullptr), and the reason, where one is known, as a second line
// after two blanks.
[[noreturn]] void report_error(const char* message, const char* argument, const Reason& reason = {});
// Writes the same lines, and the run goes on.
void write_error(DosHost& host, const char* message, const char* argument, const Reason& reason = {});
// Ends the run with `status`.
[[noreturn]] void end_run(int status);

// A fault of the page itself that ends its conversion ("bad ampersand
// code"): in a record stream the record fails and the stream goes on;
// elsewhere it ends the run as report_error does.
struct PageFailed {
    const char* message;
};
[[noreturn]] void report_page_error(const RunState& run, const char* message);

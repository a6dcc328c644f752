/*
 * Error texts are built here and either written at once or thrown inside RunEnded up to run_untag,
 * which prints them and still closes the output file.
 */
#include "untag/run_end.h"

#include <string>

#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

std::string
error_lines(const char* message, const char* argument, const Reason& reason)
{
    std::string lines = message;
    lines += ' ';
    if (argument != nullptr)
        lines += shown_name(argument);
    lines += '\n';
    if (reason.known())
        lines += "  " + shown_name(reason_text(reason)) + '\n';
    return lines;
}

}  // namespace

void
write_error(DosHost& host, const char* message, const char* argument, const Reason& reason)
{
    console_error(host, error_lines(message, argument, reason).c_str());
}

void
report_error(const char* message, const char* argument, const Reason& reason)
{
    throw RunEnded{1, error_lines(message, argument, reason)};
}

void
end_run(int status)
{
    throw RunEnded{status, {}};
}

void
report_page_error(const RunState& run, const char* message)
{
    // In a record stream only the present record fails: convert_record_page catches PageFailed,
    // keeps the text written so far, and the stream goes on.
    if (run.records)
        throw PageFailed{message};
    report_error(message, nullptr);
}

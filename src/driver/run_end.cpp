#include "untag/run_end.h"

#include <string>

#include "untag/platform.h"
#include "untag/run_state.h"

void
write_error(const char* message, const char* argument, const Reason& reason)
{
    std::string lines = message;
    lines += ' ';
    if (argument != nullptr)
        lines += shown_name(argument);
    lines += '\n';
    if (reason.known())
        lines += "  " + shown_name(reason_text(reason)) + '\n';
    console_error(lines.c_str());
}

void
report_error(const char* message, const char* argument, const Reason& reason)
{
    write_error(message, argument, reason);
    end_run(1);
}

void
end_run(int status)
{
    throw RunEnded{status};
}

void
report_page_error(const char* message)
{
    if (run_state.records)
        throw PageFailed{message};
    report_error(message, nullptr);
}

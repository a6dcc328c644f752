#include "untag/run_end.h"

#include <string>

#include "untag/platform.h"

void
report_error(const char* message, const char* argument)
{
    std::string line = message;
    line += ' ';
    if (argument != nullptr)
        line += argument;
    line += '\n';
    console_error(line.c_str());
    end_run(1);
}

void
end_run(int status)
{
    throw RunEnded{status};
}

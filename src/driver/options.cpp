#include <cstdio>
#include <cstring>

#include "untag/driver.h"
#include "untag/line_writer.h"
#include "untag/platform.h"
#include "untag/records.h"

RunOptions run_options;
MarkupState markup_state;

namespace {

inline char
lower_ascii(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// The value after the last '=' with its leading blanks skipped, or nullptr.
const char*
option_value(const char* copy)
{
    const char* equals = std::strrchr(copy, '=');
    if (equals == nullptr)
        return nullptr;
    const char* value = equals + 1;
    while (*value == ' ')
        ++value;
    return value;
}

void
set_line_length(const char* copy)
{
    const char* value = option_value(copy);
    if (value == nullptr)
        report_error("Missing length value", nullptr);
    int16_t length = parse_line_length(value);
    if (length < 5 || length > 133) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", length);
        console_write("Suspicious line length specified: ");
        console_write(number);
        console_write("\n");
    }
    run_options.max_line_length = length;
}

void
set_delimiter(const char* copy)
{
    const char* value = option_value(copy);
    if (value == nullptr)
        report_error("Missing delimiter character", nullptr);
    if (std::strncmp(value, "tab", 3) == 0)
        run_options.table_delimiter = kTab;
    else
        run_options.table_delimiter = static_cast<unsigned char>(value[0]);
}

}  // namespace

void
reset_run_state()
{
    run_options = RunOptions{};
    markup_state = MarkupState{};
    line_writer = LineWriter{};
}

int16_t
parse_line_length(const char* value)
{
    while (*value == ' ' || *value == '\t')
        ++value;
    bool negative = false;
    if (*value == '+' || *value == '-')
        negative = *value++ == '-';
    // Saturates at the ends of the 16-bit range.
    long number = 0;
    for (; *value >= '0' && *value <= '9'; ++value) {
        number = number * 10 + (*value - '0');
        if (number > 32768)
            number = 32768;
    }
    if (negative)
        number = -number;
    if (number > 32767)
        number = 32767;
    return static_cast<int16_t>(number);
}

void
parse_option(const char* option_text)
{
    // An option text longer than the working copy is cut to it.
    char copy[kPathSize];
    size_t n = 0;
    for (; n + 1 < sizeof copy && option_text[n] != 0; ++n)
        copy[n] = lower_ascii(option_text[n]);
    copy[n] = 0;

    switch (copy[0]) {
    case 'u':
        run_options.keep_urls = 1;
        break;
    case 'l':
        set_line_length(copy);
        break;
    case 'd':
        set_delimiter(copy);
        break;
    case 'h':
    case '?':
        print_usage();
        end_process(1);
    default:
        break;
    }
}

void
print_usage()
{
    console_write("\n"
                  "untag " UNTAG_VERSION_TEXT "  Free software from the untag developers; no warranty.\n"
                  "\n"
                  "Writes an ascii text file from an html file, stripping tags.\n"
                  "\n"
                  "Usage: untag [filespec] [options]\n"
                  "\n"
                  "option:\t/url\tleave remote URL references (HREF=\"http:...)\n"
                  "       \t/len=\tmaximum line length for output file\n"
                  "       \t/del=\ttable delimiter character (default is ';')\n");
}

// Fuzzes the option parser and the cutting of a typed line, against a small
// model of the options written here.
//
// Input: byte 0 picks the case (even: `parse_option` on the rest as one
// option text; odd: `split_typed_line` on the rest as a typed line of at
// most 79 characters).  Every text sits in a heap block of exactly its size,
// terminator included, so AddressSanitizer sees a read past it.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "fake_host.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "untag/driver.h"
#include "untag/records.h"
#include "untag/run_state.h"

namespace {

constexpr size_t kTypedLineSize = 80;

// --- The model -----------------------------------------------------------

int16_t
model_line_length(const std::string& value)
{
    size_t i = 0;
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-'))
        negative = value[i++] == '-';
    long long number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        if (number > 100000)
            number = 100000;
    }
    if (negative)
        number = -number;
    if (number > 32767)
        number = 32767;
    if (number < -32768)
        number = -32768;
    return static_cast<int16_t>(number);
}

// The value of an option: after the last '=', its leading blanks skipped;
// false when there is no '='.
bool
model_value(const std::string& copy, std::string& value)
{
    size_t equals = copy.rfind('=');
    if (equals == std::string::npos)
        return false;
    value = copy.substr(equals + 1);
    value.erase(0, value.find_first_not_of(' ') == std::string::npos ? value.size() : value.find_first_not_of(' '));
    return true;
}

// The effect of one option on `options` and the output folder; the exit
// status when the option ends the run, else -1.
int
model_option(const std::string& text, RunOptions& options, std::string& folder)
{
    std::string copy = text.substr(0, std::min(text.find('\0'), kPathSize - 1));
    for (char& ch : copy) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
    }
    char first = copy.empty() ? 0 : copy[0];
    if (first == 'u') {
        options.keep_urls = 1;
        return -1;
    }
    if (first == 'c') {
        options.clean_mode = 1;
        return -1;
    }
    if (first == 'h' || first == '?')
        return 1;
    if (first != 'l' && first != 'd' && first != 'o')
        return -1;
    std::string value;
    if (!model_value(copy, value))
        return 1;
    if (first == 'o') {
        // The output folder, a DOS path typed at the prompt, is never empty.
        if (value.empty())
            return 1;
        folder = value;
        return -1;
    }
    if (first == 'l')
        options.max_line_length = model_line_length(value);
    else if (value.compare(0, 3, "tab") == 0)
        options.table_delimiter = '\t';
    else
        options.table_delimiter = value.empty() ? 0 : static_cast<unsigned char>(value[0]);
    return -1;
}

// --- The cases -------------------------------------------------------------

void
check_parse_option(const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    RunState run;
    int status = -1;
    FakeHost host;
    try {
        parse_option(run, host, copy.get());
    } catch (const RunEnded& ended) {
        status = ended.status;
    }
    RunOptions expected;
    std::string folder;
    int expected_status = model_option(text, expected, folder);
    if (status != expected_status)
        fail("parse_option ended the run where the model did not, or the other way round");
    if (status < 0 && !(run.options == expected && run.output_folder == folder))
        fail("parse_option set other options than the model");
    if (std::memcmp(copy.get(), text.c_str(), text.size() + 1) != 0)
        fail("parse_option changed its text");
}

void
check_split_typed_line(std::string line)
{
    line = line.substr(0, std::min(line.find('\0'), kTypedLineSize - 1));
    std::unique_ptr<char[]> buffer(new char[kTypedLineSize]);
    std::memset(buffer.get(), 0, kTypedLineSize);
    std::memcpy(buffer.get(), line.c_str(), line.size() + 1);
    RunState run;
    int status = -1;
    FakeHost host;
    try {
        split_typed_line(run, host, buffer.get());
    } catch (const RunEnded& ended) {
        status = ended.status;
    }

    // Every '/' or '-' starts an option that runs to the end of the line.
    RunOptions expected;
    std::string folder;
    int expected_status = -1;
    for (size_t i = 0; i < line.size() && expected_status < 0; ++i) {
        if (line[i] == '/' || line[i] == '-')
            expected_status = model_option(line.substr(i + 1), expected, folder);
    }
    if (status != expected_status)
        fail("split_typed_line ended the run where the model did not, or the other way round");
    if (status >= 0)
        return;
    if (!(run.options == expected && run.output_folder == folder))
        fail("split_typed_line set other options than the model");
    size_t filespec_length = std::min(line.find_first_of("/-"), line.size());
    if (std::strlen(buffer.get()) != filespec_length || line.compare(0, filespec_length, buffer.get()) != 0)
        fail("the file specification left by split_typed_line is not the text before the first option");
}

}  // namespace

int
fuzz_options_input(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    if ((data[0] & 1) == 0)
        check_parse_option(rest.substr(0, rest.find('\0')));
    else
        check_split_typed_line(rest);
    return 0;
}

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/line_writer.h"
#include "untag/platform.h"
#include "untag/records.h"

namespace {

ExitHandler exit_handler = nullptr;

// What the file loop carries from one match to the next.
struct RunState {
    // The output files this run has opened for writing: no later match
    // writes into one of them again.
    std::set<FileIdentity> written;
    // A match was skipped with an error line: the run ends with status 1.
    bool match_skipped = false;
};

inline bool
starts_option(char ch)
{
    return ch == '/' || ch == '-';
}

inline bool
has_drive(const char* path)
{
    unsigned char first = static_cast<unsigned char>(path[0]);
    return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) && path[1] == ':';
}

// Copies `text` into a path buffer; refuses a text that does not fit.
void
copy_path(char (&path)[kPathSize], const std::string& text)
{
    if (text.size() >= kPathSize)
        report_error("Invalid filespec", text.c_str());
    std::memcpy(path, text.c_str(), text.size() + 1);
}

void
take_spec_from_arguments(int argc, char** argv, char (&filespec)[kPathSize])
{
    filespec[0] = 0;
    for (int i = 1; i < argc; ++i) {
        if (!starts_option(argv[i][0])) {
            copy_path(filespec, argv[i]);
            return;
        }
    }
}

void
take_spec_from_prompt(char (&filespec)[kPathSize])
{
    console_write("html filename: ");
    char line[kPathSize];
    console_read_line(line, sizeof line);
    if (line[0] == 0)
        end_process(0);
    split_typed_line(line);
    std::memcpy(filespec, line, sizeof line);
}

// The line of an error: the message, one space, the argument.
std::string
error_line(const char* message, const char* argument)
{
    std::string line = message;
    line += ' ';
    if (argument != nullptr)
        line += argument;
    line += '\n';
    return line;
}

// Reports a match that is not converted; the run goes on with the next one.
void
skip_match(RunState& run, const char* message, const char* argument)
{
    console_error(error_line(message, argument).c_str());
    run.match_skipped = true;
}

// Opens output_file on `output_name`, empty and ready for the text; false
// when the match is skipped.
bool
open_match_output(RunState& run, const char* output_name)
{
    if (open_output(output_file, output_name) == OutputOpening::kLinkOrSpecial) {
        skip_match(run, "Output file is a link or special file", output_name);
        return false;
    }
    if (output_file.fail || output_file.bad)
        report_error("Can't open output file", output_name);
    // Two matches may share an output name: the text of the first stays.
    if (!run.written.insert(output_file.identity).second) {
        close_output(output_file);
        skip_match(run, "Output file already written", output_name);
        return false;
    }
    truncate_output(output_file);
    if (output_file.fail)
        report_error("Can't open output file", output_name);
    return true;
}

// Converts one match.
void
convert_file(RunState& run, const char* input_path)
{
    TextInput input;
    open_input(input, input_path);
    if (input.fail || input.bad)
        report_error("Can't open file", input_path);
    char output_name[kPathSize];
    copy_path(output_name, derive_output_name(input_path));
    // A file must never be its own output: opening it would truncate it
    // before it is read.
    if (same_host_file(input_path, output_name)) {
        close_input(input);
        return;
    }
    if (!open_match_output(run, output_name)) {
        close_input(input);
        return;
    }

    console_write("working...");
    begin_output();
    convert_stream(input);
    flush_pending_line();
    console_write("\n");
    // Success only once every byte has reached the file, and only for an
    // input read to its end without a read error.
    flush_output(output_file);
    if (!input.eof || input.bad || output_file.bad)
        report_error("possible error occurred", nullptr);
    close_output(output_file);
    console_write("Created ascii file ");
    console_write(output_name);
    console_write("\n");
    close_input(input);
}

}  // namespace

void
set_exit_handler(ExitHandler handler)
{
    exit_handler = handler;
}

void
end_process(int status)
{
    console_flush();
    close_output(output_file);
    if (exit_handler != nullptr)
        exit_handler(status);
    std::exit(status);
}

void
report_error(const char* message, const char* argument)
{
    console_error(error_line(message, argument).c_str());
    end_process(1);
}

void
split_typed_line(char* line)
{
    size_t length = std::strlen(line);
    for (size_t i = 0; i < length; ++i) {
        if (starts_option(line[i])) {
            parse_option(line + i + 1);
            line[i] = 0;
        }
    }
}

size_t
directory_part_length(const char* filespec)
{
    const char* back = std::strrchr(filespec, '\\');
    const char* slash = std::strrchr(filespec, '/');
    const char* last = back > slash ? back : slash;
    if (last != nullptr)
        return static_cast<size_t>(last - filespec) + 1;
    return has_drive(filespec) ? 2 : 0;
}

std::string
derive_output_name(const char* input_path)
{
    size_t directory = directory_part_length(input_path);
    const char* name = input_path + directory;
    const char* dot = std::strrchr(name, '.');
    size_t stem = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    return std::string(input_path, directory + stem) + ".txt";
}

int
run_untag(int argc, char** argv)
{
    // First of all: a file opened in the place of a closed standard stream
    // would receive console text.
    if (!open_closed_standard_streams())
        report_error("Can't open file", kNullDevice);
    for (int i = 1; i < argc; ++i) {
        if (starts_option(argv[i][0]) && !parse_long_option(argv[i]))
            parse_option(argv[i] + 1);
    }
    char filespec[kPathSize];
    if (argc > 1)
        take_spec_from_arguments(argc, argv, filespec);
    else
        take_spec_from_prompt(filespec);

    take_start_time();
    SearchRecord record;
    if (!find_first(filespec, kOrdinaryFiles, record))
        report_error("Invalid filespec", filespec);
    std::string directory(filespec, directory_part_length(filespec));
    RunState run;
    do {
        if (is_after_start(record.written))
            continue;
        char input_path[kPathSize];
        copy_path(input_path, directory + record.name);
        convert_file(run, input_path);
    } while (find_next(record));
    return run.match_skipped ? 1 : 0;
}

#include <cstring>
#include <string>

#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/line_writer.h"
#include "untag/platform.h"
#include "untag/run_end.h"
#include "untag/run_state.h"

namespace {

inline bool
starts_option(char ch)
{
    return ch == '/' || ch == '-';
}

// Copies `text` into a path buffer; refuses a text that does not fit.
void
copy_path(char (&path)[kPathSize], const std::string& text)
{
    if (text.size() >= kPathSize)
        report_error("Invalid filespec", text.c_str(), because(Rule::too_long));
    std::memcpy(path, text.c_str(), text.size() + 1);
}

void
take_filespec_from_arguments(int argc, char** argv, char (&filespec)[kPathSize])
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
take_filespec_from_prompt(char (&filespec)[kPathSize])
{
    console_write("html filename: ");
    char line[kPathSize];
    console_read_line(line, sizeof line);
    if (line[0] == 0)
        end_run(0);
    split_typed_line(line);
    std::memcpy(filespec, line, sizeof line);
}

// Reports a match that is not converted; the run goes on with the next one.
void
skip_match(const char* message, const char* output_name)
{
    write_error(message, output_name);
    run_state.match_skipped = true;
}

// Opens output_file for the text that replaces `output_name`; false when
// the match is skipped.  Nothing is written before the name has passed
// every rule.
bool
open_match_output(const char* output_name)
{
    DosHost& host = *run_state.host;
    OutputTarget target;
    Reason why;
    OutputOpening found = inspect_output(host, output_name, target, why);
    if (found == OutputOpening::kLinkOrSpecial) {
        skip_match("Output file is a link or special file", output_name);
        return false;
    }
    if (found == OutputOpening::kFailed)
        report_error("Can't open output file", output_name, why);
    // Two matches may share an output name: the text of the first stays.
    if (target.exists && run_state.written.count(target.identity) != 0) {
        skip_match("Output file already written", output_name);
        return false;
    }
    if (!open_replacement(output_file, host, output_name, target))
        report_error("Can't open output file", output_name, output_file.failure);
    run_state.written.insert(output_file.identity);
    return true;
}

// Converts one match.
void
convert_file(const char* input_path)
{
    TextInput input;
    open_input(input, *run_state.host, input_path);
    if (input.fail || input.bad)
        report_error("Can't open file", input_path, input.failure);
    char output_name[kPathSize];
    copy_path(output_name, derive_output_name(input_path));
    // A file must never be its own output: opening it would truncate it
    // before it is read.
    if (names_file(output_name, input.identity)) {
        close_input(input);
        return;
    }
    if (!open_match_output(output_name)) {
        close_input(input);
        return;
    }

    console_write("working...");
    bool complete = convert_open_file(input);
    console_write("\n");
    // Success only once every byte has reached the file, and only for an
    // input read to its end without a read error.  The close counts too: on
    // a network file system it is where a failed write shows.  A text whose
    // write failed never takes the place of the earlier one; the text of a
    // page whose read failed does, as far as it goes.
    if (!close_output(output_file))
        report_error("possible error occurred", nullptr, output_file.failure);
    if (!complete)
        report_error("possible error occurred", nullptr, input.failure);
    console_write("Created ascii file ");
    console_write(shown_name(output_name).c_str());
    console_write("\n");
    close_input(input);
}

}  // namespace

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

std::string
derive_output_name(const char* input_path)
{
    size_t directory = directory_part_length(input_path);
    const char* name = input_path + directory;
    const char* dot = std::strrchr(name, '.');
    size_t stem = dot != nullptr ? static_cast<size_t>(dot - name) : std::strlen(name);
    return std::string(input_path, directory + stem) + ".txt";
}

namespace {

// The run up to its last match; its exit status.
int
convert_matches(int argc, char** argv)
{
    // First of all: a closed pipe or a file-size limit must not end the
    // process in the middle of a text, and a file opened in the place of a
    // closed standard stream would receive console text.
    run_state.host->take_signals();
    if (!open_closed_standard_streams())
        report_error("Can't open file", null_device());
    for (int i = 1; i < argc; ++i) {
        if (starts_option(argv[i][0]) && !parse_long_option(argv[i]))
            parse_option(argv[i] + 1);
    }
    char filespec[kPathSize];
    if (argc > 1)
        take_filespec_from_arguments(argc, argv, filespec);
    else
        take_filespec_from_prompt(filespec);

    take_start_time();
    SearchRecord record;
    if (!find_first(filespec, kOrdinaryFiles, record))
        report_error("Invalid filespec", filespec, record.failure);
    std::string directory(filespec, directory_part_length(filespec));
    do {
        if (is_after_start(record.written))
            continue;
        char input_path[kPathSize];
        copy_path(input_path, directory + record.name);
        convert_file(input_path);
    } while (find_next(record));
    return run_state.match_skipped ? 1 : 0;
}

}  // namespace

int
run_untag(DosHost& host, int argc, char** argv)
{
    run_state.host = &host;
    int status = 0;
    try {
        status = convert_matches(argc, argv);
    } catch (const RunEnded& ended) {
        status = ended.status;
    }
    console_flush();
    // After an error, what was converted reaches the file; the status stays.
    close_output(output_file);
    return status;
}

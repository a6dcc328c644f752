// The loop over the matches of a file specification: each page opened,
// converted into its text file and reported; the filter form "-".
#include "file_loop.h"

#include <string>

#include "match_output.h"
#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_end.h"

namespace {

// The paths composed from the typed line keep its 79 characters; those of
// the command line are as long as the host takes, and the host says when
// one is too long.
void
check_typed_path(const std::string& path, bool typed)
{
    if (typed && path.size() >= kPathSize)
        report_error("Invalid filespec", path.c_str(), because(Rule::too_long));
}

// A file specification that matches nothing; the run goes on with the next.
void
skip_filespec(RunState& run, DosHost& host, const std::string& filespec, const Reason& why)
{
    write_error(host, "Invalid filespec", filespec.c_str(), why);
    run.match_skipped = true;
}

// Converts one match; `typed`: its path comes from the typed line.
void
convert_file(RunState& run, DosHost& host, const char* input_path, bool typed)
{
    TextInput input;
    open_input(input, host, input_path);
    if (input.fail || input.bad)
        report_error("Can't open file", input_path, input.failure);
    // A page that several file specifications match is converted once.
    if (!run.pages.insert(input.identity).second) {
        close_input(input);
        return;
    }
    std::string output_name = derive_output_name(input_path);
    check_typed_path(output_name, typed);
    OutputPlace place = output_place(run, host, output_name.c_str());
    if (!open_match_output(run, host, place, input.identity)) {
        close_input(input);
        return;
    }

    bool quiet = run.options.quiet != 0;
    if (!quiet)
        console_write(host, "working...");
    bool complete = convert_open_file(run, host, input);
    if (!quiet)
        console_write(host, "\n");
    // Success only once every byte has reached the file, and only for an
    // input read to its end without a read error.  The close counts too: on
    // a network file system it is where a failed write shows.  A text whose
    // write failed never takes the place of the earlier one; the text of a
    // page whose read failed does, as far as it goes.
    if (!place_text(run, host, place)) {
        close_input(input);
        return;
    }
    if (!complete)
        report_error("possible error occurred", nullptr, input.failure);
    if (!quiet) {
        console_write(host, "Created ascii file ");
        console_write(host, shown_name(place.name).c_str());
        console_write(host, "\n");
    }
    close_input(input);
}

// Converts standard input to standard output, with nothing else on it.
void
convert_standard_input(RunState& run, DosHost& host)
{
    TextInput input;
    open_standard_input(input, host);
    if (input.fail)
        report_error("Can't open file", "-", input.failure);
    if (!open_standard_output(run.output_file, host))
        report_error("Can't open output file", "-", run.output_file.failure);
    run.output_file.lf_line_ends = run.options.lf_line_ends != 0;
    bool complete = convert_open_file(run, host, input);
    if (!close_output(run.output_file) || run.output_file.bad)
        report_error("possible error occurred", nullptr, run.output_file.failure);
    if (!complete)
        report_error("possible error occurred", nullptr, input.failure);
    close_input(input);
}

}  // namespace

void
convert_filespec(RunState& run, DosHost& host, const Filespec& filespec)
{
    const char* text = filespec.text.c_str();
    if (is_standard_input(text)) {
        convert_standard_input(run, host);
        return;
    }
    SearchRecord record;
    if (!find_first(host, text, record)) {
        Reason why = record.failure;
        // The command line can name the pages, or "-".
        if (why.rule == Rule::no_filespec && !filespec.typed)
            why.rule = Rule::no_filespec_given;
        skip_filespec(run, host, filespec.text, why);
        return;
    }
    std::string directory(text, directory_part_length(text));
    do {
        if (is_after_start(run, record.written))
            continue;
        std::string input_path = directory + record.name;
        check_typed_path(input_path, filespec.typed);
        convert_file(run, host, input_path.c_str(), filespec.typed);
    } while (find_next(record));
}

void
give_standard_output_to_text(RunState& run, DosHost& host, const std::vector<Filespec>& filespecs)
{
    bool filter = false;
    for (const Filespec& filespec : filespecs)
        filter = filter || is_standard_input(filespec.text.c_str());
    if (!filter)
        return;
    host.console_on_error_stream = true;
    OpenFileFacts facts;
    HostFile out = host.standard_output();
    if (out != kNoFile && host.file_facts(out, facts) && facts.kind == FileKind::regular)
        run.written[facts.identity] = std::string();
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

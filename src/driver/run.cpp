// The run: the command line and the prompt, the options, then the file
// specifications in order (file_loop.cpp) or the record stream; how it
// ends.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "file_loop.h"
#include "match_output.h"
#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/record_stream.h"
#include "untag/run_end.h"
#include "untag/run_state.h"

namespace {

inline bool
starts_option(char ch)
{
    return ch == '/' || ch == '-';
}

// An absolute POSIX path ("/usr/share/doc/x.html"): a '/', a name, a second
// '/', where the name is a folder at the root.  "/url", "/tmp" and "/del=/"
// stay options.
bool
is_root_path(DosHost& host, const char* argument)
{
    if (argument[0] != '/' || !host.has_root_paths())
        return false;
    const char* second = std::strchr(argument + 1, '/');
    return second != nullptr && second != argument + 1 && host.is_folder(std::string(argument, second));
}

// The arguments of a run, and where "--" alone ends the options (argc
// when none does).
struct Arguments {
    int argc;
    char** argv;
    int options_end;
};

Arguments
take_arguments(int argc, char** argv)
{
    int end = 1;
    while (end < argc && std::strcmp(argv[end], "--") != 0)
        ++end;
    return {argc, argv, end};
}

// Every command-line argument that is not an option is a file
// specification, converted in order; after "--" alone every argument is
// one.
bool
is_filespec_argument(DosHost& host, const Arguments& args, int i)
{
    if (i >= args.options_end)
        return i > args.options_end;
    const char* argument = args.argv[i];
    return !starts_option(argument[0]) || is_standard_input(argument) || is_root_path(host, argument);
}

std::vector<Filespec>
take_filespecs_from_arguments(DosHost& host, const Arguments& args)
{
    std::vector<Filespec> filespecs;
    for (int i = 1; i < args.argc; ++i) {
        if (is_filespec_argument(host, args, i))
            filespecs.push_back({args.argv[i], false});
    }
    // Only options: the file specification is empty, and matches nothing.
    if (filespecs.empty())
        filespecs.emplace_back();
    return filespecs;
}

Filespec
take_filespec_from_prompt(RunState& run, DosHost& host)
{
    console_write(host, "html filename: ");
    char line[kPathSize];
    console_read_line(host, line, sizeof line);
    if (line[0] == 0)
        end_run(0);
    split_typed_line(run, host, line);
    return {line, true};
}

}  // namespace

void
split_typed_line(RunState& run, DosHost& host, char* line)
{
    size_t length = std::strlen(line);
    for (size_t i = 0; i < length; ++i) {
        if (starts_option(line[i])) {
            parse_option(run, host, line + i + 1);
            line[i] = 0;
        }
    }
}

namespace {

// The folder of --base=, which must be one before any page is read; kept
// ending in the host's separator, as a page's folder is.
void
take_sheet_base(RunState& run, DosHost& host)
{
    const std::string& folder = run.sheet_base;
    if (folder.empty())
        return;
    if (!host.is_folder(folder)) {
        FileIdentity identity;
        if (host.path_identity(folder, identity))
            report_error("Invalid base folder", folder.c_str(), because(Rule::not_a_folder, folder));
        report_error("Invalid base folder", folder.c_str(), because(SystemError{ErrorKind::no_such_file, 0}));
    }
    std::string joined = host.join_path(folder, "x");
    run.sheet_base = joined.substr(0, joined.size() - 1);
}

// --records among the arguments: standard output carries the records
// alone, from before the options, whose warnings then go to the error
// stream.
bool
asks_for_records(const Arguments& args)
{
    for (int i = 1; i < args.options_end; ++i) {
        if (std::strcmp(args.argv[i], "--records") == 0)
            return true;
    }
    return false;
}

// A record stream has no file specification and no output folder.
void
check_record_arguments(RunState& run, DosHost& host, const Arguments& args)
{
    for (int i = 1; i < args.argc; ++i) {
        if (is_filespec_argument(host, args, i))
            report_error("--records takes no filespec:", args.argv[i]);
    }
    if (!run.output_folder.empty())
        report_error("--records takes no output folder", nullptr);
}

// The run up to its last match; its exit status.
int
convert_matches(RunState& run, DosHost& host, int argc, char** argv)
{
    // First of all: a closed pipe or a file-size limit must not end the
    // process in the middle of a text, and a file opened in the place of a
    // closed standard stream would receive console text.
    host.take_signals();
    if (!host.open_closed_standard_streams())
        report_error("Can't open file", host.null_device());
    Arguments args = take_arguments(argc, argv);
    run.records = asks_for_records(args);
    host.console_on_error_stream = run.records;
    std::vector<Filespec> filespecs;
    if (argc > 1 && !run.records)
        filespecs = take_filespecs_from_arguments(host, args);
    // Before the options, whose warnings then go to the error stream.
    give_standard_output_to_text(run, host, filespecs);
    for (int i = 1; i < args.options_end; ++i) {
        if (!is_filespec_argument(host, args, i) && !parse_long_option(run, host, argv[i]))
            parse_command_line_option(run, host, argv[i] + 1);
    }
    // The exact mode writes the page's bytes as they are, in no encoding.
    if (run.options.page_encoding >= 0 && run.options.clean_mode == 0)
        report_error("--encoding= needs --clean", nullptr);
    take_sheet_base(run, host);
    if (run.records) {
        check_record_arguments(run, host, args);
        return convert_records(run, host);
    }
    if (argc <= 1)
        filespecs.push_back(take_filespec_from_prompt(run, host));

    take_output_folder(run, host);
    take_start_time(run, host);
    for (const Filespec& filespec : filespecs)
        convert_filespec(run, host, filespec);
    return run.match_skipped ? 1 : 0;
}

}  // namespace

int
run_untag(DosHost& host, int argc, char** argv)
{
    // The run object, on the heap for the output file's buffer.
    auto made = std::make_unique<RunState>();
    RunState& run = *made;
    int status = 0;
    try {
        status = convert_matches(run, host, argc, argv);
    } catch (const RunEnded& ended) {
        status = ended.status;
        if (!ended.error_lines.empty())
            console_error(host, ended.error_lines.c_str());
    }
    host.console_flush();
    // After an error, what was converted reaches the file; the status stays.
    close_output(run.output_file);
    return status;
}

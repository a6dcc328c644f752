#include <cstring>
#include <string>
#include <vector>

#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/line_writer.h"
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

// A file specification, and whether it was typed at the prompt.
struct Filespec {
    std::string text;
    bool typed = false;
};

// The paths composed from the typed line keep its 79 characters; those of
// the command line are as long as the host takes, and the host says when
// one is too long.
void
check_typed_path(const std::string& path, bool typed)
{
    if (typed && path.size() >= kPathSize)
        report_error("Invalid filespec", path.c_str(), because(Rule::too_long));
}

inline bool
is_standard_input(const char* argument)
{
    return std::strcmp(argument, "-") == 0;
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
take_filespec_from_prompt(DosHost& host)
{
    console_write(host, "html filename: ");
    char line[kPathSize];
    console_read_line(host, line, sizeof line);
    if (line[0] == 0)
        end_run(0);
    split_typed_line(host, line);
    return {line, true};
}

// Reports a match that is not converted; the run goes on with the next one.
void
skip_match(DosHost& host, const char* message, const char* output_name)
{
    write_error(host, message, output_name);
    run_state.match_skipped = true;
}

// A file specification that matches nothing; the run goes on with the next.
void
skip_filespec(DosHost& host, const std::string& filespec, const Reason& why)
{
    write_error(host, "Invalid filespec", filespec.c_str(), why);
    run_state.match_skipped = true;
}

// Where the text of a match goes: the name the console shows, and the host
// path.
struct OutputPlace {
    std::string name;
    std::string host_path;
};

OutputPlace
output_place(DosHost& host, const char* output_name)
{
    if (run_state.output_folder.empty())
        return {output_name, host.map_dos_path(output_name)};
    const char* file_name = output_name + directory_part_length(output_name);
    std::string path = host.join_path(run_state.output_folder, file_name);
    return {path, path};
}

// The folder of /out=, made with its missing parents where it does not
// exist: a host path as given on the command line, a DOS path as typed at
// the prompt.
void
take_output_folder(DosHost& host)
{
    std::string folder = run_state.output_folder;
    if (folder.empty())
        return;
    std::string host_folder = folder;
    if (run_state.output_folder_typed) {
        // Blanks at the end do not count, as in a file specification.
        while (!folder.empty() && folder.back() == ' ')
            folder.pop_back();
        // As the folder part of a path, so that each of its folders is
        // found as DOS finds it.
        host_folder = host.map_dos_path((folder + "\\x").c_str());
        host_folder.resize(host_folder.size() - 1);
    }
    if (folder.empty())
        report_error("Can't open output file", "", because(SystemError{ErrorKind::no_such_file, 0}));
    if (!host.is_folder(host_folder)) {
        FileIdentity identity;
        if (host.path_identity(host_folder, identity))
            report_error("Can't open output file", folder.c_str(), because(Rule::not_a_folder, folder));
        if (!host.make_folders(host_folder))
            report_error("Can't open output file", folder.c_str(), because(host.last_error()));
    }
    run_state.output_folder = host_folder;
}

// True when `identity` names the file `host_path` names.
bool
names_same_file(DosHost& host, const std::string& host_path, const FileIdentity& identity)
{
    FileIdentity named;
    return host.path_identity(host_path, named) && named == identity;
}

// Whether the file at `host_path`, of `identity`, is a text of this run:
// one it wrote under that name, or under another name that still names
// the same file (a folder reached by two paths).  A text of this run that
// another has replaced since is no longer the run's.
bool
written_by_run(DosHost& host, const std::string& host_path, const FileIdentity& identity)
{
    auto found = run_state.written.find(identity);
    if (found == run_state.written.end())
        return false;
    const std::string& given = found->second;
    return given.empty() || given == host_path || names_same_file(host, given, identity);
}

// Whether the output at `host_path`, where inspect_output found `target`
// (`found`), is the page itself: a regular file tells by its identity, a
// link by what it names; a host that could not tell is asked again.
bool
is_the_page(DosHost& host, const std::string& host_path, OutputOpening found, const OutputTarget& target,
            const FileIdentity& page)
{
    if (target.exists && target.kind == FileKind::regular)
        return target.identity == page;
    if (target.kind == FileKind::folder || (!target.exists && found != OutputOpening::kFailed))
        return false;
    return names_same_file(host, host_path, page);
}

// Opens output_file for the text of the page `page` that replaces the file
// at `place`; false when the match is skipped (silently when the output
// would be the page itself: opening it would truncate it before it is
// read).  Nothing is written before the name has passed every rule.
bool
open_match_output(DosHost& host, const OutputPlace& place, const FileIdentity& page)
{
    const char* output_name = place.name.c_str();
    OutputTarget target;
    Reason why;
    OutputOpening found = inspect_output(host, place.host_path, target, why);
    if (is_the_page(host, place.host_path, found, target, page))
        return false;
    if (found == OutputOpening::kLinkOrSpecial) {
        skip_match(host, "Output file is a link or special file", output_name);
        return false;
    }
    if (found == OutputOpening::kFailed)
        report_error("Can't open output file", output_name, why);
    // Two matches may share an output name: the text of the first stays.
    if (target.exists && written_by_run(host, place.host_path, target.identity)) {
        skip_match(host, "Output file already written", output_name);
        return false;
    }
    if (!open_replacement(output_file, host, place.host_path, target))
        report_error("Can't open output file", output_name, output_file.failure);
    output_file.lf_line_ends = run_options.lf_line_ends != 0;
    return true;
}

// Closes output_file, its text put in place: true when it has the name.
// What came to stand at the name meanwhile is treated as if it had stood
// there from the start; a text that did not reach the file whole, or a
// page read short, ends the run.
bool
place_text(DosHost& host, const OutputPlace& place)
{
    const char* output_name = place.name.c_str();
    if (close_output(output_file)) {
        run_state.written[output_file.identity] = place.host_path;
        return true;
    }
    switch (output_file.placing) {
    case Placing::kLinkOrSpecial:
        skip_match(host, "Output file is a link or special file", output_name);
        return false;
    case Placing::kFolder:
        report_error("Can't open output file", output_name, because(Rule::is_a_folder));
    case Placing::kFailed:
    case Placing::kRefused:
        report_error("Can't open output file", output_name, output_file.failure);
    case Placing::kPlaced:
    case Placing::kNotWritten:
        break;
    }
    report_error("possible error occurred", nullptr, output_file.failure);
}

// Converts one match; `typed`: its path comes from the typed line.
void
convert_file(DosHost& host, const char* input_path, bool typed)
{
    TextInput input;
    open_input(input, host, input_path);
    if (input.fail || input.bad)
        report_error("Can't open file", input_path, input.failure);
    // A page that several file specifications match is converted once.
    if (!run_state.pages.insert(input.identity).second) {
        close_input(input);
        return;
    }
    std::string output_name = derive_output_name(input_path);
    check_typed_path(output_name, typed);
    OutputPlace place = output_place(host, output_name.c_str());
    if (!open_match_output(host, place, input.identity)) {
        close_input(input);
        return;
    }

    bool quiet = run_options.quiet != 0;
    if (!quiet)
        console_write(host, "working...");
    bool complete = convert_open_file(host, input);
    if (!quiet)
        console_write(host, "\n");
    // Success only once every byte has reached the file, and only for an
    // input read to its end without a read error.  The close counts too: on
    // a network file system it is where a failed write shows.  A text whose
    // write failed never takes the place of the earlier one; the text of a
    // page whose read failed does, as far as it goes.
    if (!place_text(host, place)) {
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
convert_standard_input(DosHost& host)
{
    TextInput input;
    open_standard_input(input, host);
    if (input.fail)
        report_error("Can't open file", "-", input.failure);
    if (!open_standard_output(output_file, host))
        report_error("Can't open output file", "-", output_file.failure);
    output_file.lf_line_ends = run_options.lf_line_ends != 0;
    bool complete = convert_open_file(host, input);
    if (!close_output(output_file) || output_file.bad)
        report_error("possible error occurred", nullptr, output_file.failure);
    if (!complete)
        report_error("possible error occurred", nullptr, input.failure);
    close_input(input);
}

// Converts every match of one file specification.
void
convert_filespec(DosHost& host, const Filespec& filespec)
{
    const char* text = filespec.text.c_str();
    if (is_standard_input(text)) {
        convert_standard_input(host);
        return;
    }
    SearchRecord record;
    if (!find_first(host, text, record)) {
        Reason why = record.failure;
        // The command line can name the pages, or "-".
        if (why.rule == Rule::no_filespec && !filespec.typed)
            why.rule = Rule::no_filespec_given;
        skip_filespec(host, filespec.text, why);
        return;
    }
    std::string directory(text, directory_part_length(text));
    do {
        if (is_after_start(record.written))
            continue;
        std::string input_path = directory + record.name;
        check_typed_path(input_path, filespec.typed);
        convert_file(host, input_path.c_str(), filespec.typed);
    } while (find_next(record));
}

// With "-" among the file specifications, standard output carries its text
// alone; a file there counts as written by the run, so that no page's text
// file is the same file.
void
give_standard_output_to_text(DosHost& host, const std::vector<Filespec>& filespecs)
{
    bool filter = false;
    for (const Filespec& filespec : filespecs)
        filter = filter || is_standard_input(filespec.text.c_str());
    if (!filter)
        return;
    run_state.console_on_error_stream = true;
    OpenFileFacts facts;
    HostFile out = host.standard_output();
    if (out != kNoFile && host.file_facts(out, facts) && facts.kind == FileKind::regular)
        run_state.written[facts.identity] = std::string();
}

}  // namespace

void
split_typed_line(DosHost& host, char* line)
{
    size_t length = std::strlen(line);
    for (size_t i = 0; i < length; ++i) {
        if (starts_option(line[i])) {
            parse_option(host, line + i + 1);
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
check_record_arguments(DosHost& host, const Arguments& args)
{
    for (int i = 1; i < args.argc; ++i) {
        if (is_filespec_argument(host, args, i))
            report_error("--records takes no filespec:", args.argv[i]);
    }
    if (!run_state.output_folder.empty())
        report_error("--records takes no output folder", nullptr);
}

// The run up to its last match; its exit status.
int
convert_matches(DosHost& host, int argc, char** argv)
{
    // First of all: a closed pipe or a file-size limit must not end the
    // process in the middle of a text, and a file opened in the place of a
    // closed standard stream would receive console text.
    host.take_signals();
    if (!host.open_closed_standard_streams())
        report_error("Can't open file", host.null_device());
    Arguments args = take_arguments(argc, argv);
    run_state.records = asks_for_records(args);
    run_state.console_on_error_stream = run_state.records;
    std::vector<Filespec> filespecs;
    if (argc > 1 && !run_state.records)
        filespecs = take_filespecs_from_arguments(host, args);
    // Before the options, whose warnings then go to the error stream.
    give_standard_output_to_text(host, filespecs);
    for (int i = 1; i < args.options_end; ++i) {
        if (!is_filespec_argument(host, args, i) && !parse_long_option(host, argv[i]))
            parse_command_line_option(host, argv[i] + 1);
    }
    // The exact mode writes the page's bytes as they are, in no encoding.
    if (run_options.page_encoding >= 0 && run_options.clean_mode == 0)
        report_error("--encoding= needs --clean", nullptr);
    if (run_state.records) {
        check_record_arguments(host, args);
        return convert_records(host);
    }
    if (argc <= 1)
        filespecs.push_back(take_filespec_from_prompt(host));

    take_output_folder(host);
    take_start_time(host);
    for (const Filespec& filespec : filespecs)
        convert_filespec(host, filespec);
    return run_state.match_skipped ? 1 : 0;
}

}  // namespace

int
run_untag(DosHost& host, int argc, char** argv)
{
    int status = 0;
    try {
        status = convert_matches(host, argc, argv);
    } catch (const RunEnded& ended) {
        status = ended.status;
        if (!ended.error_lines.empty())
            console_error(host, ended.error_lines.c_str());
    }
    host.console_flush();
    // After an error, what was converted reaches the file; the status stays.
    close_output(output_file);
    return status;
}

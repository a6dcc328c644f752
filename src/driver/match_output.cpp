// The text file of a match: its place, the rules a name must pass before
// anything is written, and putting the text in place.
#include "match_output.h"

#include <string>

#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_end.h"

namespace {

// Reports a match that is not converted; the run goes on with the next one.
void
skip_match(RunState& run, DosHost& host, const char* message, const char* output_name)
{
    write_error(host, message, output_name);
    run.match_skipped = true;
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
written_by_run(RunState& run, DosHost& host, const std::string& host_path, const FileIdentity& identity)
{
    auto found = run.written.find(identity);
    if (found == run.written.end())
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

}  // namespace

OutputPlace
output_place(RunState& run, DosHost& host, const char* output_name)
{
    if (run.output_folder.empty())
        return {output_name, host.map_dos_path(output_name)};
    const char* file_name = output_name + directory_part_length(output_name);
    std::string path = host.join_path(run.output_folder, file_name);
    return {path, path};
}

void
take_output_folder(RunState& run, DosHost& host)
{
    std::string folder = run.output_folder;
    if (folder.empty())
        return;
    std::string host_folder = folder;
    if (run.output_folder_typed) {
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
    run.output_folder = host_folder;
}

bool
open_match_output(RunState& run, DosHost& host, const OutputPlace& place, const FileIdentity& page)
{
    const char* output_name = place.name.c_str();
    OutputTarget target;
    Reason why;
    OutputOpening found = inspect_output(host, place.host_path, target, why);
    if (is_the_page(host, place.host_path, found, target, page))
        return false;
    if (found == OutputOpening::kLinkOrSpecial) {
        skip_match(run, host, "Output file is a link or special file", output_name);
        return false;
    }
    if (found == OutputOpening::kFailed)
        report_error("Can't open output file", output_name, why);
    // Two matches may share an output name: the text of the first stays.
    if (target.exists && written_by_run(run, host, place.host_path, target.identity)) {
        skip_match(run, host, "Output file already written", output_name);
        return false;
    }
    if (!open_replacement(run.output_file, host, place.host_path, target))
        report_error("Can't open output file", output_name, run.output_file.failure);
    run.output_file.lf_line_ends = run.options.lf_line_ends != 0;
    return true;
}

bool
place_text(RunState& run, DosHost& host, const OutputPlace& place)
{
    const char* output_name = place.name.c_str();
    if (close_output(run.output_file)) {
        run.written[run.output_file.identity] = place.host_path;
        return true;
    }
    switch (run.output_file.placing) {
    case Placing::kLinkOrSpecial:
        skip_match(run, host, "Output file is a link or special file", output_name);
        return false;
    case Placing::kFolder:
        report_error("Can't open output file", output_name, because(Rule::is_a_folder));
    case Placing::kFailed:
    case Placing::kRefused:
        report_error("Can't open output file", output_name, run.output_file.failure);
    case Placing::kPlaced:
    case Placing::kNotWritten:
        break;
    }
    report_error("possible error occurred", nullptr, run.output_file.failure);
}

// The text file of one match: where it goes (beside its page or into the
// /out= folder), whether it may be written, and putting it in place.
#pragma once

#include <string>

#include "untag/dos_host.h"
#include "untag/run_state.h"

// Where the text of a match goes: the name the console shows, and the host
// path.
struct OutputPlace {
    std::string name;
    std::string host_path;
};

OutputPlace output_place(RunState& run, DosHost& host, const char* output_name);
// The folder of /out=, made with its missing parents where it does not
// exist: a host path as given on the command line, a DOS path as typed at
// the prompt.
void take_output_folder(RunState& run, DosHost& host);
// Opens the run's output file for the text of the page `page` that
// replaces the file at `place`; false when the match is skipped (silently
// when the output would be the page itself: opening it would truncate it
// before it is read).  Nothing is written before the name has passed every
// rule.
bool open_match_output(RunState& run, DosHost& host, const OutputPlace& place, const FileIdentity& page);
// Closes the run's output file, its text put in place: true when it has
// the name.  What came to stand at the name meanwhile is treated as if it
// had stood there from the start; a text that did not reach the file
// whole, or a page read short, ends the run.
bool place_text(RunState& run, DosHost& host, const OutputPlace& place);

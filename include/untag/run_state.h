// Everything a run keeps from its start to its end, in one record with one
// reset.
#pragma once

#include <map>
#include <set>
#include <string>

#include "untag/dos_host.h"
#include "untag/platform.h"
#include "untag/records.h"
#include "untag/text_stream.h"

struct RunState {
    RunOptions options;
    // The modes carry from one file to the next: never reset between files.
    MarkupState markup;
    // The run's start, read once from the clock: the instant that the
    // start-time filter compares.
    long long start_seconds = 0;  // seconds since 1970 UTC
    LineWriter line_writer;
    // The one output file stream of the run.
    TextOutput output_file;
    // The text files this run has written, each by its identity with the
    // host path the run gave it (empty for standard output): no later
    // match writes into one of them again.  The identity alone is not
    // enough: a text that another run replaces frees its identity, which
    // the file system may give to any new file.
    std::map<FileIdentity, std::string> written;
    // The pages this run has opened, by identity: a page matched twice is
    // converted once.
    std::set<FileIdentity> pages;
    // The folder the text files go into (/out=); empty: each beside its
    // page.  As the option gives it, a host path, or a DOS path when typed
    // at the prompt; the host path once the run has found it.
    std::string output_folder;
    bool output_folder_typed = false;
    // The folder the linked sheets of every page are read from (--base=):
    // a host path, ending in its separator once the run has checked it;
    // empty: each page's own folder, and none for a stream.
    std::string sheet_base;
    // Standard output carries the text of standard input ("-"): every
    // console line goes to the error stream.
    bool console_on_error_stream = false;
    // Standard input is a stream of records, standard output the stream
    // of their texts (--records).
    bool records = false;
    // A match was skipped with an error line: the run ends with status 1.
    bool match_skipped = false;
};

// The one run of the process.
extern RunState run_state;

// The parts the conversion works on, by their own names.
inline constexpr RunOptions& run_options = run_state.options;
inline constexpr MarkupState& markup_state = run_state.markup;
inline constexpr LineWriter& line_writer = run_state.line_writer;
inline constexpr TextOutput& output_file = run_state.output_file;

// Puts the whole record back to its start-up defaults, the output file
// closed and its flags cleared.  For tests and fuzzing, which run many
// conversions in one process.
void reset_run_state();

// The run object: everything a run keeps from its start to its end.  One
// is made by run_untag (and by each test or fuzz input that converts) and
// handed by reference to every part that reads the options or writes the
// text; a new run starts from the defaults because its object is new.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>

#include "untag/dos_host.h"
#include "untag/platform.h"
#include "untag/records.h"
#include "untag/text_stream.h"

// The clean mode's part of the run (src/clean/clean_state.h), made at its
// first page.
struct CleanState;

struct RunState {
    RunOptions options;
    // The modes carry from one file to the next: never reset between files.
    MarkupState markup;
    // The run's start, read once from the clock: the instant that the
    // start-time filter compares.
    long long start_seconds = 0;  // seconds since 1970 UTC
    LineWriter line_writer;
    // The scan choice: the base lanes even where the processor has AVX2
    // (the tests check both builds); handed on to each input.
    bool base_lanes_only = false;
    // The one output file stream of the run, opened and closed for each
    // file or record; run_untag closes it at every end of the run.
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
    // Standard input is a stream of records, standard output the stream
    // of their texts (--records).
    bool records = false;
    // A match was skipped with an error line: the run ends with status 1.
    bool match_skipped = false;
    // The sheets read, the page's sheet state and the reference memo,
    // lent to each page of the clean mode.
    std::shared_ptr<CleanState> clean;
};

// The loop over the matches of each file specification, and the filter
// form "-": each match converted into its text file.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "untag/dos_host.h"
#include "untag/run_state.h"

// A file specification, and whether it was typed at the prompt.
struct Filespec {
    std::string text;
    bool typed = false;
};

inline bool
is_standard_input(const char* argument)
{
    return std::strcmp(argument, "-") == 0;
}

// Converts every match of one file specification.
void convert_filespec(RunState& run, DosHost& host, const Filespec& filespec);
// With "-" among the file specifications, standard output carries its text
// alone; a file there counts as written by the run, so that no page's text
// file is the same file.
void give_standard_output_to_text(RunState& run, DosHost& host, const std::vector<Filespec>& filespecs);

// The shared records of a run: options, markup modes.
#pragma once

#include <cstdint>

struct RunOptions {
    int16_t keep_urls = 0;
    int16_t max_line_length = 0;  // 0: no wrapping
    unsigned char table_delimiter = ';';
};

struct MarkupState {
    int16_t closing_tag = 0;
    int16_t in_table = 0;
    int16_t in_anchor = 0;
    int16_t literal_mode = 0;
};

// One instance of each for the whole run; never reset between files.
extern RunOptions run_options;
extern MarkupState markup_state;

// Puts every record of the run (options, modes, line writer) back to its
// start-up defaults.  For tests and fuzzing, which run many conversions in
// one process.
void reset_run_state();

/*
 * Keeps one global run state and resets it in place, field by field.
 */
#include "untag/run_state.h"

#include "untag/convert.h"

RunState run_state;

void
reset_run_state()
{
    RunState& run = run_state;
    run.options = RunOptions{};
    run.markup = MarkupState{};
    run.start_seconds = 0;
    run.line_writer = LineWriter{};
    reset_output(run.output_file);
    run.written.clear();
    run.pages.clear();
    // Takes no run: the cached sheets are held outside this object and would otherwise outlive the
    // reset.
    clear_sheet_cache();
    run.output_folder.clear();
    run.output_folder_typed = false;
    run.sheet_base.clear();
    run.console_on_error_stream = false;
    run.records = false;
    run.match_skipped = false;
}

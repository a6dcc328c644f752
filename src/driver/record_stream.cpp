// The record stream's run: each record converted as a page of its own.
#include <memory>
#include <string>

#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/platform.h"
#include "untag/record_stream.h"
#include "untag/run_end.h"
#include "untag/run_state.h"

namespace {

// What one run of records works with, made once.
struct RecordRun {
    RecordRun(const RunState& s, DosHost& h, RecordReader& r, TextOutput& l) : stream(s), host(h), reader(r), lines(l)
    {
    }

    // The run of the stream: its options are every record's.
    const RunState& stream;
    DosHost& host;
    RecordReader& reader;
    TextOutput& lines;
    RecordText text;
    TextInput page;
    // Why the last record's text could not be held.
    Reason output_failure;
    // The clean mode's run state, lent from one record's run to the next.
    std::shared_ptr<CleanState> clean;
};

// Converts the page of the present record into `run.text`; its status.
RecordStatus
convert_record_page(RecordRun& run)
{
    // A record is a page of its own, with a run object of its own: nothing
    // carries over from the last.  Default-initialised, on the stack: the
    // output buffer is not cleared, which would cost more than a short
    // record's conversion; only the bytes a record writes are handed on.
    RunState record;
    // What the stream's run settles for every record: the options, the
    // scan choice and the folder of --base=.
    record.options = run.stream.options;
    record.records = true;
    record.base_lanes_only = run.stream.base_lanes_only;
    record.sheet_base = run.stream.sheet_base;
    record.clean = run.clean;
    clear_record_text(run.text);
    open_source_input(run.page, run.reader);
    open_sink_output(record.output_file, run.text);
    record.output_file.lf_line_ends = record.options.lf_line_ends != 0;
    RecordStatus status = RecordStatus::ok;
    try {
        convert_open_file(record, run.host, run.page);
    } catch (const PageFailed&) {
        // As a text file would keep it: what reached the output so far.
        status = RecordStatus::bad_ampersand;
        flush_output(record.output_file);
    }
    run.clean = record.clean;
    close_output(record.output_file);
    if (record.output_file.bad)
        status = RecordStatus::no_room;
    run.output_failure = record.output_file.failure;
    close_input(run.page);
    return status;
}

void
write_record_error(DosHost& host, const RecordRun& run, RecordStatus status, const std::string& why)
{
    std::string line = "line " + std::to_string(run.reader.line) + ": " + record_status_word(status) + ": " + why;
    console_error(host, (shown_name(line) + '\n').c_str());
}

std::string
failure_text(RecordStatus status, const RecordRun& run)
{
    switch (status) {
    case RecordStatus::ok:
        break;
    case RecordStatus::bad_record:
        return record_fault_text(run.reader);
    case RecordStatus::bad_ampersand:
        return "bad ampersand code";
    case RecordStatus::no_room:
        return "the text could not be held: " + reason_text(run.output_failure);
    case RecordStatus::read_error:
        return "the input could not be read: " + reason_text(run.reader.failure);
    }
    return {};
}

}  // namespace

int
convert_record_stream(const RunState& stream, DosHost& host, RecordReader& reader, TextOutput& lines)
{
    auto run = std::make_unique<RecordRun>(stream, host, reader, lines);
    bool any_failed = false;
    while (begin_record(reader)) {
        RecordStatus status = RecordStatus::ok;
        if (reader.fault == RecordFault::none)
            status = convert_record_page(*run);
        finish_record(reader);
        if (reader.read_failed)
            status = RecordStatus::read_error;
        else if (reader.fault != RecordFault::none)
            status = RecordStatus::bad_record;
        bool with_text = status == RecordStatus::ok || status == RecordStatus::bad_ampersand;
        write_record_line(lines, reader.key, status, run->text, with_text);
        if (status != RecordStatus::ok) {
            write_record_error(host, *run, status, failure_text(status, *run));
            any_failed = true;
        }
        if (lines.bad)
            report_error("possible error occurred", nullptr, lines.failure);
        if (status == RecordStatus::read_error)
            break;
    }
    if (reader.read_failed)
        report_error("possible error occurred", nullptr, reader.failure);
    return any_failed ? 1 : 0;
}

int
convert_records(const RunState& run, DosHost& host)
{
    auto lines = std::make_unique<TextOutput>();
    if (!open_standard_output(*lines, host))
        report_error("Can't open output file", "-", lines->failure);
    HostFile input = host.standard_input();
    if (input == kNoFile)
        report_error("Can't open file", "-");
    auto reader = std::make_unique<RecordReader>();
    open_record_reader(*reader, host, input);
    int status = convert_record_stream(run, host, *reader, *lines);
    if (!close_output(*lines) || lines->bad)
        report_error("possible error occurred", nullptr, lines->failure);
    return status;
}

// The clean mode's conversion of pages in memory, for its fuzz targets:
// one run over the pages as files, each read in blocks of `chunk` bytes
// (0: as many as fit), by the fast build of the machine or, with
// ScanKind::by_char, its plain build; the outputs in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "fuzz_check.h"
#include "untag/convert.h"
#include "untag/records.h"
#include "untag/run_end.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

inline std::vector<std::string>
convert_clean_files(const RunOptions& options, const std::vector<std::string>& files, size_t chunk,
                    ScanKind build = ScanKind::bulk)
{
    FakeHost host;
    // A new run object for each input: every record at its defaults.
    auto run = std::make_unique<RunState>();
    run->options = options;
    TextOutput& output_file = run->output_file;
    std::vector<std::string> outputs;
    for (const std::string& file : files) {
        // The stream on the heap, a block of exactly its size: one byte read
        // past its buffer and slack is an AddressSanitizer report.
        auto input = std::make_unique<TextInput>();
        open_fake_input(host, *input, file, chunk);
        open_fake_output(host, output_file);
        try {
            convert_open_file(*run, host, *input, build);
        } catch (const RunEnded&) {
            fail("a clean run ended with an error");
        }
        close_output(output_file);
        close_input(*input);
        outputs.push_back(host.bytes_of("out.txt"));
    }
    if (!host.err.empty())
        fail("a clean run wrote an error");
    return outputs;
}

inline std::string
convert_clean_page(const RunOptions& options, const std::string& page, size_t chunk, ScanKind build = ScanKind::bulk)
{
    return convert_clean_files(options, {page}, chunk, build).front();
}

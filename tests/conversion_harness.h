// Runs whole inputs through the converter on the host in memory, the way
// the driver runs one file after another, and records everything the run
// leaves behind: the bytes of each output file, the console output, the end
// state of the modes and of the input streams, and an error that ended the
// run.  The one harness of the conversion tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fake_host.h"
#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/line_writer.h"
#include "untag/records.h"
#include "untag/run_end.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

// The bulk scan in the build for this processor, the bulk scan in its SSE2
// build (the same as `fast` on a processor without AVX2), and the
// per-character reference.
enum class Scanner { fast, fast_sse2, by_char };

inline const char*
scanner_name(Scanner scanner)
{
    switch (scanner) {
    case Scanner::fast:
        return "fast";
    case Scanner::fast_sse2:
        return "fast_sse2";
    case Scanner::by_char:
        break;
    }
    return "by_char";
}

// Converts one open file of the run with the bulk scan or the reference.
inline bool
convert_with(RunState& run, DosHost& host, Scanner scanner, TextInput& in)
{
    if (scanner == Scanner::by_char)
        return convert_open_file(run, host, in, ScanKind::by_char);
    run.base_lanes_only = scanner != Scanner::fast;
    return convert_open_file(run, host, in);
}

struct StreamFlags {
    bool eof = false;
    bool fail = false;
    bool bad = false;
    bool operator==(const StreamFlags&) const = default;
};

struct Conversion {
    // One entry per file that was started; after an error the last one holds
    // what reached the file before the run ended.
    std::vector<std::string> outputs;
    std::vector<StreamFlags> input_flags;  // of each file started
    bool ended_by_error = false;
    int exit_status = 0;
    std::string console_out;
    std::string console_err;
    MarkupState state;
    int16_t column = 0;

    bool operator==(const Conversion&) const = default;
};

inline std::ostream&
operator<<(std::ostream& os, const MarkupState& s)
{
    return os << "{closing_tag " << s.closing_tag << ", in_table " << s.in_table << ", in_anchor " << s.in_anchor
              << ", literal_mode " << s.literal_mode << "}";
}

inline std::ostream&
operator<<(std::ostream& os, const StreamFlags& f)
{
    return os << "{eof " << f.eof << ", fail " << f.fail << ", bad " << f.bad << "}";
}

// Converts `inputs` one after the other in one run, starting from the
// default records with `options` and `start` as the modes.  Input file k is
// handed out `chunks[k % chunks.size()]` bytes per buffer fill (0: whole).
inline Conversion
convert_files(const std::vector<std::string>& inputs, const RunOptions& options, Scanner scanner,
              const std::vector<size_t>& chunks = {0}, const MarkupState& start = {})
{
    FakeHost host;
    // A new run: every record at its defaults.
    auto run = std::make_unique<RunState>();
    run->options = options;
    run->markup = start;
    TextOutput& output_file = run->output_file;

    Conversion result;
    auto input = std::make_unique<TextInput>();
    std::string output_name;
    try {
        for (size_t k = 0; k < inputs.size(); ++k) {
            std::string name = "f";
            name += std::to_string(k);
            output_name = name + ".txt";
            open_fake_input(host, *input, inputs[k], chunks[k % chunks.size()], name + ".htm");
            open_fake_output(host, output_file, output_name);
            result.outputs.emplace_back();
            convert_with(*run, host, scanner, *input);
            result.outputs.back() = host.bytes_of(output_name);
            result.input_flags.push_back({input->eof, input->fail, input->bad});
            close_output(output_file);
            close_input(*input);
        }
    } catch (const RunEnded& ended) {
        result.ended_by_error = true;
        result.exit_status = ended.status;
        host.err += ended.error_lines;
        result.input_flags.push_back({input->eof, input->fail, input->bad});
        close_output(output_file);
        result.outputs.back() = host.bytes_of(output_name);
    }
    close_input(*input);
    result.console_out = host.out;
    result.console_err = host.err;
    result.state = run->markup;
    result.column = run->line_writer.column;
    return result;
}

// The output of one input converted on its own.
inline std::string
convert_text(const std::string& input, const RunOptions& options, Scanner scanner, size_t chunk = 0)
{
    Conversion c = convert_files({input}, options, scanner, {chunk});
    EXPECT_FALSE(c.ended_by_error) << "the run ended with: " << c.console_err;
    return c.outputs.empty() ? std::string() : c.outputs.front();
}

// Bytes shown with escapes, so that a failure names CR, NUL and the rest.
inline std::string
visible(const std::string& bytes)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (unsigned char ch : bytes) {
        if (ch == '\n') {
            shown += "\\n";
        } else if (ch == '\r') {
            shown += "\\r";
        } else if (ch == '\\') {
            shown += "\\\\";
        } else if (ch >= 0x20 && ch < 0x7F) {
            shown += static_cast<char>(ch);
        } else {
            shown += "\\x";
            shown += kHex[ch >> 4];
            shown += kHex[ch & 15];
        }
    }
    return shown;
}

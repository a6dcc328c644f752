// Fuzzes the conversion of one to three files in one run, through the
// text-mode input stream fed from memory, with the options of the run drawn
// from the input.
//
// Input layout: 5 header bytes, then the files, separated by the byte 0x1F
// (a third separator and anything after it belong to the third file).
//   byte 0   bit 0: keep_urls; bit 1: the bulk scan in its SSE2 build
//   byte 1-2 the line length, mapped to -5..300
//   byte 3   the table delimiter
//   byte 4   the block size of the memory input: 0 as many as fit, 1-127
//            as it stands, 128-255 in steps of 64 bytes (64 to 8192)
//
// Checked for every run: an LF in an output file always follows a CR; with
// wrapping on no output line is longer than the line length (254 at most);
// the same run twice gives the same bytes; the bulk scanner and the
// one-character-at-a-time reference give the same bytes and leave the same
// modes; each input stream is a heap block of exactly its size, so
// AddressSanitizer sees any read past its buffer.  The files are those of
// the host in memory.
//
// The fuzz build has stream buffers of 1 KB (UNTAG_STREAM_BUFFER_SIZE), so
// inputs of a few kilobytes meet the end of a full buffer again and again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/line_writer.h"
#include "untag/records.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

namespace {

constexpr size_t kHeaderSize = 5;
constexpr unsigned char kFileSeparator = 0x1F;
constexpr size_t kMaxFiles = 3;

struct FuzzRun {
    RunOptions options;
    size_t chunk = 0;
    bool sse2_scan = false;
    std::vector<std::string> files;
};

struct Outcome {
    std::vector<std::string> outputs;
    int status = -1;  // -1: the run did not end early
    MarkupState modes;

    bool operator==(const Outcome&) const = default;
};

FuzzRun
decode_input(const uint8_t* data, size_t size)
{
    uint8_t header[kHeaderSize] = {};
    size_t header_size = size < kHeaderSize ? size : kHeaderSize;
    std::memcpy(header, data, header_size);
    FuzzRun run;
    run.options.keep_urls = header[0] & 1;
    run.sse2_scan = (header[0] & 2) != 0;
    run.options.max_line_length = static_cast<int16_t>(((header[1] << 8) | header[2]) % 306 - 5);
    run.options.table_delimiter = header[3];
    run.chunk = header[4] < 128 ? header[4] : (header[4] - 127u) * 64u;

    const uint8_t* p = data + header_size;
    const uint8_t* end = data + size;
    while (run.files.size() + 1 < kMaxFiles) {
        const void* separator = std::memchr(p, kFileSeparator, static_cast<size_t>(end - p));
        if (separator == nullptr)
            break;
        const uint8_t* stop = static_cast<const uint8_t*>(separator);
        run.files.emplace_back(reinterpret_cast<const char*>(p), static_cast<size_t>(stop - p));
        p = stop + 1;
    }
    run.files.emplace_back(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));
    return run;
}

void
convert_one(RunState& state, FakeHost& host, const std::string& file, size_t chunk, bool by_char)
{
    // The stream on the heap, a block of exactly its size: one byte read
    // past its buffer and slack is an AddressSanitizer report.
    auto input = std::make_unique<TextInput>();
    open_fake_input(host, *input, file, chunk);
    convert_open_file(state, host, *input, by_char ? ScanKind::by_char : ScanKind::bulk);
    if (!input->eof || !input->fail)
        fail("the input stream did not end at its end");
    close_input(*input);
}

Outcome
convert_run(const FuzzRun& run, bool by_char)
{
    FakeHost host;
    // A new run object for each input: every record at its defaults.
    auto state = std::make_unique<RunState>();
    state->options = run.options;
    TextOutput& output_file = state->output_file;
    state->base_lanes_only = run.sse2_scan;
    Outcome outcome;
    for (const std::string& file : run.files) {
        open_fake_output(host, output_file);
        if (output_file.fail)
            fail("the output stream could not be opened");
        try {
            convert_one(*state, host, file, run.chunk, by_char);
            close_output(output_file);
        } catch (const RunEnded& ended) {
            // The bytes made before the run ended reach the file, as at the
            // end of run_untag.
            close_output(output_file);
            outcome.status = ended.status;
        }
        if (state->line_writer.column != 0 && outcome.status < 0)
            fail("the pending line is not empty between files");
        outcome.outputs.push_back(host.bytes_of("out.txt"));
        if (outcome.status >= 0)
            break;
    }
    outcome.modes = state->markup;
    return outcome;
}

void
check_line_ends(const std::string& output)
{
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\n' && (i == 0 || output[i - 1] != '\r'))
            fail("an LF without its CR");
    }
}

void
check_line_lengths(const std::string& output, int16_t max_line_length)
{
    if (max_line_length <= 0)
        return;
    size_t limit = max_line_length < kMaxPendingLine ? static_cast<size_t>(max_line_length)
                                                     : static_cast<size_t>(kMaxPendingLine);
    size_t start = 0;
    for (;;) {
        size_t end = output.find("\r\n", start);
        size_t length = (end == std::string::npos ? output.size() : end) - start;
        if (length > limit)
            fail("an output line longer than the line length");
        if (end == std::string::npos)
            return;
        start = end + 2;
    }
}

}  // namespace

int
fuzz_convert_input(const uint8_t* data, size_t size)
{
    FuzzRun run = decode_input(data, size);
    Outcome first = convert_run(run, false);
    for (const std::string& output : first.outputs) {
        check_line_ends(output);
        check_line_lengths(output, run.options.max_line_length);
    }
    if (first.status >= 0 && first.status != 1)
        fail("a run ended with a status other than 1");
    Outcome again = convert_run(run, false);
    if (!(first == again))
        fail("the same run twice gave different results");
    Outcome reference = convert_run(run, true);
    if (!(first == reference))
        fail("the bulk scanner and the reference disagree");
    return 0;
}

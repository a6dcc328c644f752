// Times untag's conversion alone: the file loop's work on one input, from
// memory to memory, on the host in memory the tests use: no file of the
// disk opened, read or written.  Set against the
// whole-process timings of bench/run.sh it tells the conversion's own time
// from the system's time for reading and writing files.
//
//   untag_convert_bench FILE [RUNS [LINE_LENGTH]]
//
// Converts FILE RUNS times (default 15) in one process, each run as the
// driver converts one file, and prints to standard error the median and the
// fastest run in microseconds and the size of the output in bytes.  The
// input reaches the converter through the input stream's own buffer, block
// by block, as a file's contents would.  LINE_LENGTH is /len (default 0,
// wrapping off).  What the conversion writes to the console goes to
// standard output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fake_host.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/run_state.h"
#include "untag/text_stream.h"

namespace {

bool
read_whole_file(const char* path, std::string& data)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// The names of the input and the output on the host in memory.
constexpr char kInputName[] = "in.htm";
constexpr char kOutputName[] = "out.txt";

// One conversion of the input; returns its time in microseconds.
double
convert_once(FakeHost& host, int16_t line_length, TextInput& in, size_t& output_size)
{
    reset_run_state();
    run_options.max_line_length = line_length;
    open_input(in, host, kInputName);
    open_fake_output(host, output_file, kOutputName);
    auto start = std::chrono::steady_clock::now();
    convert_open_file(host, in);
    auto stop = std::chrono::steady_clock::now();
    close_output(output_file);
    close_input(in);
    output_size = host.files[kOutputName].bytes.size();
    return std::chrono::duration<double, std::micro>(stop - start).count();
}

}  // namespace

int
main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: untag_convert_bench FILE [RUNS [LINE_LENGTH]]\n");
        return 2;
    }
    int runs = argc > 2 ? std::atoi(argv[2]) : 15;
    int line_length = argc > 3 ? std::atoi(argv[3]) : 0;
    if (runs < 1 || runs > 1000 || line_length < 0 || line_length > 254) {
        std::fprintf(stderr, "untag_convert_bench: RUNS 1 to 1000, LINE_LENGTH 0 to 254\n");
        return 2;
    }
    std::string data;
    if (!read_whole_file(argv[1], data)) {
        std::fprintf(stderr, "untag_convert_bench: cannot read %s\n", argv[1]);
        return 1;
    }
    // The bytes move to the host: the input is held once.
    FakeHost host;
    host.add_file(kInputName, "").bytes = std::move(data);
    auto in = std::make_unique<TextInput>();
    std::vector<double> times;
    size_t output_size = 0;
    for (int run = 0; run < runs; ++run)
        times.push_back(convert_once(host, static_cast<int16_t>(line_length), *in, output_size));
    std::sort(times.begin(), times.end());
    std::fprintf(stderr, "%.0f %.0f %zu\n", times[times.size() / 2], times.front(), output_size);
    return 0;
}

// Fuzzes the record stream: any input is read as records, through the
// host in memory, and gives well-formed output lines.
//
// Input layout: 2 header bytes, then the stream.
//   byte 0   bit 0: the clean mode; bit 1: LF line ends; bit 2: keep_urls;
//            bits 3-7: the line length (0: none, else 4 to 34)
//   byte 1   bytes handed out per read of the stream (0: as many as asked)
//
// Checked for every run: one output line per input line (a last line
// without its LF counts); each line is a key, a TAB, a status word of the
// fixed list, a TAB and a text, the key and the text holding no raw TAB,
// LF or CR and only the five escapes; a bad record has no text; the key
// of a line is at most kMaxRecordKey bytes decoded; the text held in
// memory never passes its limit.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fake_host.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "untag/record_stream.h"
#include "untag/run_state.h"

namespace {

struct MemorySink : ByteSink {
    std::string bytes;

    bool write_bytes(const unsigned char* data, size_t size) override
    {
        bytes.append(reinterpret_cast<const char*>(data), size);
        return true;
    }
    Reason write_failure() const override { return {}; }
};

// The decoded length of an escaped field; fails on a raw TAB, LF or CR or
// a bad escape.
size_t
check_field(const std::string& field)
{
    size_t decoded = 0;
    for (size_t i = 0; i < field.size(); ++i, ++decoded) {
        char ch = field[i];
        if (ch == '\t' || ch == '\n' || ch == '\r')
            fail("a raw TAB, LF or CR in an output field");
        if (ch != '\\')
            continue;
        if (i + 1 == field.size() || std::strchr("\\tnr0", field[i + 1]) == nullptr || field[i + 1] == 0)
            fail("an unknown escape in an output field");
        ++i;
    }
    return decoded;
}

bool
is_status_word(const std::string& word)
{
    for (RecordStatus status : {RecordStatus::ok, RecordStatus::bad_record, RecordStatus::bad_ampersand,
                                RecordStatus::no_room, RecordStatus::read_error}) {
        if (word == record_status_word(status))
            return true;
    }
    return false;
}

void
check_line(const std::string& line)
{
    size_t first = line.find('\t');
    size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos)
        fail("an output line without its two TABs");
    if (check_field(line.substr(0, first)) > kMaxRecordKey)
        fail("a key longer than its limit");
    std::string status = line.substr(first + 1, second - first - 1);
    if (!is_status_word(status))
        fail("a status word not in the list");
    std::string text = line.substr(second + 1);
    check_field(text);
    if (status == "bad-record" && !text.empty())
        fail("a bad record with a text");
}

size_t
input_lines(const std::string& stream)
{
    size_t lines = 0;
    for (char ch : stream)
        lines += ch == '\n';
    return lines + (!stream.empty() && stream.back() != '\n');
}

}  // namespace

int
fuzz_records_input(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::string stream(reinterpret_cast<const char*>(data) + 2, size - 2);
    // A new run object for each input: every record at its defaults.
    auto run = std::make_unique<RunState>();
    FakeHost host;
    FakeHost::File& file = host.add_file("in", stream);
    file.read_chunk = data[1];
    run->records = true;
    host.console_on_error_stream = true;
    run->options.clean_mode = data[0] & 1;
    run->options.lf_line_ends = (data[0] >> 1) & 1;
    run->options.keep_urls = (data[0] >> 2) & 1;
    int length = data[0] >> 3;
    run->options.max_line_length = static_cast<int16_t>(length == 0 ? 0 : length + 3);

    RecordReader reader;
    open_record_reader(reader, host, host.open_input("in"));
    MemorySink sink;
    {
        TextOutput lines;
        open_sink_output(lines, sink);
        try {
            convert_record_stream(*run, host, reader, lines);
        } catch (const RunEnded&) {
            fail("a stream in memory ended the run");
        }
        close_output(lines);
    }
    if (!sink.bytes.empty() && sink.bytes.back() != '\n')
        fail("the output does not end with an LF");
    size_t lines = 0;
    for (size_t at = 0; at < sink.bytes.size(); ++lines) {
        size_t lf = sink.bytes.find('\n', at);
        check_line(sink.bytes.substr(at, lf - at));
        at = lf + 1;
    }
    if (lines != input_lines(stream))
        fail("not one output line per input line");
    return 0;
}

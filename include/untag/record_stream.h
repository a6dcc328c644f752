// The record stream (--records): standard input holds one record a line,
// KEY, a TAB and the page, both escaped; standard output gets one line a
// record, KEY, TAB, a status word, TAB and the text, escaped the same way.
//
// The escapes: \\ backslash, \t TAB, \n LF, \r CR, \0 NUL.  The page
// streams through the conversion as it is decoded and only the key is
// held; the text is held until its record ends, because its status goes
// before it, in memory up to a limit and in a temporary file past it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "untag/dos_host.h"
#include "untag/text_stream.h"

struct RunState;

// The longest key, in decoded bytes.
constexpr size_t kMaxRecordKey = 4096;

// How a record ended, in the order of kRecordStatusWords.
enum class RecordStatus { ok, bad_record, bad_ampersand, no_room, read_error };

// The word of each status, as the output line and the error line give it.
const char* record_status_word(RecordStatus status);

// Why a record is malformed.
enum class RecordFault { none, no_tab, unknown_escape, backslash_ends_line, key_too_long };

// The decoder of the input: the records one after the other, each page
// handed out as its bytes are decoded.
struct RecordReader : ByteSource {
    static constexpr size_t kBufferSize = size_t{64} * 1024;

    DosHost* host = nullptr;
    HostFile file = kNoFile;
    unsigned char* next = nullptr;
    unsigned char* end = nullptr;
    // The first LF at or after `next`, or `end`; nullptr once unknown.
    unsigned char* line_end = nullptr;
    bool input_done = false;
    bool read_failed = false;
    Reason failure;
    // The line of the present record, from 1.
    long long line = 0;
    // The present record's key, decoded, at most kMaxRecordKey bytes.
    std::string key;
    RecordFault fault = RecordFault::none;
    unsigned char fault_byte = 0;  // the byte after the backslash of an unknown escape
    bool in_page = false;          // bytes of the page are still to be read
    std::unique_ptr<unsigned char[]> buffer{new unsigned char[kBufferSize]};

    long read_bytes(unsigned char* data, size_t size) override;
    Reason read_failure() const override { return failure; }
};

void open_record_reader(RecordReader& reader, DosHost& host, HostFile file);
// Reads the key of the next record and stops at the start of its page;
// false when the input has no more records (or a read failed first).
bool begin_record(RecordReader& reader);
// Reads the rest of the present record's line, checking its escapes.
void finish_record(RecordReader& reader);
// What the error line says of a fault.
std::string record_fault_text(const RecordReader& reader);

// Writes `size` bytes escaped into `to`, which has room for twice as many;
// the bytes written.
size_t escape_record_bytes(const unsigned char* data, size_t size, unsigned char* to);

// The text of the present record, held escaped.
struct RecordText : ByteSink {
    // The bytes kept in memory; past them the text goes on in `spill`.
    static constexpr size_t kHeldInMemory = size_t{1024} * 1024;

    std::unique_ptr<unsigned char[]> held{new unsigned char[kHeldInMemory]};
    size_t used = 0;
    std::FILE* spill = nullptr;  // made when a text first outgrows memory, kept for the next
    size_t spilled = 0;          // bytes of this text in `spill`, from its start
    Reason failure;

    RecordText() = default;
    RecordText(const RecordText&) = delete;
    RecordText& operator=(const RecordText&) = delete;
    ~RecordText() override;

    bool write_bytes(const unsigned char* data, size_t size) override;
    Reason write_failure() const override { return failure; }
};

// Empties the text for the next record.
void clear_record_text(RecordText& text);

// Writes one output line: the key escaped, the status word, the text as
// held (none unless `with_text`).  A text that cannot be read back from
// its temporary file is a write failure of `out`.
void write_record_line(TextOutput& out, const std::string& key, RecordStatus status, RecordText& text, bool with_text);

// Converts every record of `reader` into `lines`, an open stream; 1 when
// any record failed, 0 otherwise.  A failed write of `lines` or read of the
// input ends the run.
int convert_record_stream(const RunState& run, DosHost& host, RecordReader& reader, TextOutput& lines);
// Converts the record stream of the run's standard input to its standard
// output; the exit status: 1 when any record failed.
int convert_records(const RunState& run, DosHost& host);

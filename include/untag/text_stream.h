// DOS text-mode file streams.
//
// Input: a CR directly before an LF is dropped, a lone CR is kept and the
// first Ctrl-Z ends the input.  The rules are applied in bulk whenever the
// buffer is refilled, so the buffer between `next` and `limit` always holds
// delivered characters.  A CR that ends one raw block is held back until the
// next block shows whether an LF follows.
//
// Output: every LF is written as CR LF, nothing is added at close.  The
// buffer holds the bytes as they go to the file, each LF already CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "untag/dos_host.h"
#include "untag/platform.h"

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kTab = 0x09;

// Where the bytes of a stream come from, or go, when they are no host
// file: the pages and texts of a record stream.  Called per buffer.
struct ByteSource {
    virtual ~ByteSource() = default;
    // The bytes read, 0 at the end, -1 on failure.
    virtual long read_bytes(unsigned char* data, size_t size) = 0;
    // Why the last read failed.
    virtual Reason read_failure() const = 0;
};

struct ByteSink {
    virtual ~ByteSink() = default;
    // Takes all `size` bytes; false when it cannot.
    virtual bool write_bytes(const unsigned char* data, size_t size) = 0;
    // Why the last write failed.
    virtual Reason write_failure() const = 0;
};

// The size of the stream buffers.  The fuzz build makes them small, so that
// short inputs meet many buffer ends; nothing else depends on the size.
#ifndef UNTAG_STREAM_BUFFER_SIZE
#define UNTAG_STREAM_BUFFER_SIZE (size_t{64} * 1024)
#endif

struct TextInput {
    static constexpr size_t kBufferSize = UNTAG_STREAM_BUFFER_SIZE;
    // The bytes after the delivered characters, for bulk scans and copies
    // that load up to 64 bytes past them: a '<', so that a scan for it
    // always stops by `limit`, then zeros.  Never delivered.
    static constexpr size_t kReadSlack = 64;

    DosHost* host = nullptr;
    HostFile file = kNoFile;
    ByteSource* source = nullptr;  // read instead of `file` when set
    FileIdentity identity;         // of the open file
    std::string host_path;         // of a file opened by its path; empty for a stream
    bool is_open = false;
    bool standard_stream = false;  // the standard input: never closed here
    bool source_done = false;      // the raw source is exhausted or a Ctrl-Z was met
    bool holding_cr = false;       // a CR ended the previous raw block
    bool raw = false;              // the bytes as they are: no text rules (see keep_raw_input)
    bool eof = false;
    bool fail = false;
    bool bad = false;
    Reason failure;  // why the open or a read failed
    unsigned char* next = buffer;
    unsigned char* limit = buffer;
    // A held CR, then one block as read, made delivered characters in place.
    unsigned char buffer[kBufferSize + 1 + kReadSlack];

    TextInput() = default;
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;
    ~TextInput();
};

// Opens `dos_path` on `host` (mapped to a host path) for reading.  Only a
// regular file is read (a link to one included): anything else, or a
// failure, sets fail.  The open never blocks, so a FIFO put in the place of
// a match is refused rather than waited on.
void open_input(TextInput& in, DosHost& host, const char* dos_path);
// Opens the standard input of `host` for reading, whatever it is (a pipe, a
// terminal, a file); closing the stream leaves it open.
void open_standard_input(TextInput& in, DosHost& host);
// Opens `source` for reading as a file would be read, the same text rules
// applied to its bytes; closing the stream leaves the source as it is.
void open_source_input(TextInput& in, ByteSource& source);
void close_input(TextInput& in);

// Before the first fill: reads until the buffer holds `count` bytes (at
// most kBufferSize) or the input ends, the bytes as they are, and returns
// how many it holds, from `next` on.  Then keep_raw_input or
// keep_text_input says how they, and every byte after them, are delivered.
// For a reader that must see the first bytes of a file before it knows
// whether the file is text: the clean mode, for a byte-order mark.
size_t peek_raw_input(TextInput& in, size_t count);
// Every byte is delivered as it is: no CR is dropped, a Ctrl-Z ends
// nothing.
void keep_raw_input(TextInput& in);
// The text rules apply, to the bytes peeked as well.
void keep_text_input(TextInput& in);

// Refills the buffer with delivered characters.  False when no character
// can be had: the input ended, or reading failed (then `bad` is set too).
bool fill_input(TextInput& in);

// The thread that writes a full output buffer while the next one fills.
struct WriteBehind;

struct TextOutput {
    // The bytes held before a flush, a quarter of the input's.  Larger
    // writes cost the system less per byte, but they are made by the
    // write-behind thread, and its four small buffers stay in the
    // processor's cache.
    static constexpr size_t kBufferSize = UNTAG_STREAM_BUFFER_SIZE / 4;
    // The most characters of a short span (ShortSpans, line_writer.h),
    // which is copied in pieces of this size.
    static constexpr size_t kShortWrite = 64;

    DosHost* host = nullptr;
    HostFile file = kNoFile;
    ByteSink* sink = nullptr;  // written instead of `file` when set
    bool is_open = false;
    bool standard_stream = false;  // the standard output: never closed here
    // Each LF goes out as it is, not as CR LF: the buffer is made as for CR
    // LF, and every CR written before an LF is dropped when it is handed on.
    bool lf_line_ends = false;
    bool fail = false;
    bool bad = false;
    Reason failure;         // why the open, a write or the close failed
    FileIdentity identity;  // of the open file
    // Set while the text goes into a new file that replaces the output
    // name at the close (see open_replacement).
    bool replacing = false;
    PendingOutput pending;
    OutputTarget target;  // what stood at the name when the new file was made
    // How the last close put the text in place (kNotWritten for a text
    // written into the file itself whose close failed).
    Placing placing = Placing::kPlaced;
    size_t used = 0;
    size_t buffers_passed = 0;      // full buffers of the present file
    WriteBehind* behind = nullptr;  // started once a file outgrows a few buffers
    // The bytes as they go to the file, then room for the line writer's
    // fixed-size copies to reach past them: `own`, or one of the
    // write-behind's spares while `own` waits to be written.
    unsigned char* buffer = own;
    unsigned char own[kBufferSize + kShortWrite];

    TextOutput() = default;
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;
    ~TextOutput();
};

// Opens `dos_path` on `host` for writing, creating it when it does not exist, and
// takes its identity.  Existing bytes stay until truncate_output: the
// caller decides on the open file first.  The open follows no symbolic
// link and never blocks, so that the text can only go into a file of its
// own.  kFailed sets fail: the name cannot be opened (a folder, say), or
// the stream is open.  Opening a stream that is still open fails; the flags
// of an earlier failure are not cleared.
OutputOpening open_output(TextOutput& out, DosHost& host, const char* dos_path);
// The same for a host path.
OutputOpening open_host_output(TextOutput& out, DosHost& host, const std::string& host_path);
// Opens the standard output of `host` for the text, nothing truncated;
// closing the stream flushes it and leaves it open.  Fails as open_output
// on a stream that is open.
bool open_standard_output(TextOutput& out, DosHost& host);
// Opens `sink` for the text as a file would be written, every full buffer
// handed to it in place; closing the stream flushes it.  Fails as
// open_output on a stream that is open.
bool open_sink_output(TextOutput& out, ByteSink& sink);
// Empties the file just opened; a failure sets fail and gives false.
bool truncate_output(TextOutput& out);

// What stands at the host path `host_path` as an output: kOpened when a text may go there
// (nothing, or a regular file of a single link that may be written),
// kLinkOrSpecial for a symbolic link, a hard-linked file, a FIFO or a
// device, kFailed for a folder, a file that may not be written, or a host
// that cannot tell, with the reason in `why`.
OutputOpening inspect_output(DosHost& host, const std::string& host_path, OutputTarget& target, Reason& why);
// Opens `out` for a text that replaces `host_path` whole, `target` being
// what inspect_output found there: the text goes into a new file in the
// same folder, and close_output puts it in place.  Where the folder takes
// no new file but the file there may be written, the text goes into that
// file itself.  False on failure, with the reason in `out.failure`; the
// identity of the file the text goes into is in `out.identity`.
bool open_replacement(TextOutput& out, DosHost& host, const std::string& host_path, const OutputTarget& target);
// Writes `size` bytes.
void write_output(TextOutput& out, const unsigned char* data, size_t size);
// Writes `size` bytes as they are, each LF a bare LF: for a stream of
// lines that are no DOS text (the record stream), opened without
// lf_line_ends.
void write_output_bytes(TextOutput& out, const unsigned char* data, size_t size);
// Writes the buffered bytes out and waits until every byte written so far
// is out; a failed write sets bad.
void flush_output(TextOutput& out);
// Writes bytes to the output's file or sink as they are, past its buffer.
void write_output_raw(TextOutput& out, const unsigned char* data, size_t size);
// Empties the full buffer: its bytes are written out in the background
// where the host allows, so that the next ones can be made meanwhile.  A
// failed write sets bad by the next pass_output_on or flush_output.
void pass_output_on(TextOutput& out);
// A write of `out` failed by `why`: sets bad.  On the standard output a
// reader that has gone ends the run there and then (see
// DosHost::end_for_gone_reader): nothing more can reach it.
void fail_output(TextOutput& out, const Reason& why);
// Flushes and closes; a failed close sets fail.  A replacing stream puts
// its text in place, unless a write failed: then the earlier file stays.
// Where the host refuses the move but the file there may be written, the
// text is copied into that file itself.  False when this close failed (a
// stream that is not open closes well), with how in `out.placing`.
bool close_output(TextOutput& out);
// Closes and clears every flag, as a stream that was never opened.
void reset_output(TextOutput& out);

// DOS text-mode file streams.
//
// Input: a CR directly before an LF is dropped, a lone CR is kept and the
// first Ctrl-Z ends the input.  The rules are applied in bulk whenever the
// buffer is refilled, so the buffer between `next` and `limit` always holds
// delivered characters.  A CR that ends one raw block is held back until the
// next block shows whether an LF follows.
//
// Output: every LF is written as CR LF, nothing is added at close.  The
// buffer holds the text as written; its LFs become CR LF in bulk when it is
// flushed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr unsigned char kLf = 0x0A;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kCtrlZ = 0x1A;
constexpr unsigned char kTab = 0x09;

// The size of the stream buffers.  The fuzz build makes them small, so that
// short inputs meet many buffer ends; nothing else depends on the size.
#ifndef UNTAG_STREAM_BUFFER_SIZE
#define UNTAG_STREAM_BUFFER_SIZE (64 * 1024)
#endif

struct TextInput {
    static constexpr size_t kBufferSize = UNTAG_STREAM_BUFFER_SIZE;
    // The bytes after the delivered characters, for bulk scans and copies
    // that load up to 128 bytes past them: a '<', so that a scan for it
    // always stops by `limit`, then zeros.  Never delivered.
    static constexpr size_t kReadSlack = 128;

    int fd = -1;
    const unsigned char* memory = nullptr;  // memory source, for tests and fuzzing
    size_t memory_left = 0;
    size_t memory_chunk = 0;                // bytes handed out per fill
    bool is_open = false;
    bool source_done = false;   // the raw source is exhausted or a Ctrl-Z was met
    bool holding_cr = false;    // a CR ended the previous raw block
    bool eof = false;
    bool fail = false;
    bool bad = false;
    unsigned char* next = buffer;
    unsigned char* limit = buffer;
    // A held CR, then one block as read, made delivered characters in place.
    unsigned char buffer[kBufferSize + 1 + kReadSlack];

    TextInput() = default;
    TextInput(const TextInput&) = delete;
    TextInput& operator=(const TextInput&) = delete;
    ~TextInput();
};

// Opens `dos_path` (mapped to a host path) for reading; a failure sets fail.
void open_input(TextInput& in, const char* dos_path);
// Reads from memory; `chunk` bytes per fill (0: as many as fit), so tests can
// place the block boundaries where they like.
void open_input_memory(TextInput& in, const void* data, size_t size, size_t chunk = 0);
void close_input(TextInput& in);

// Refills the buffer with delivered characters.  False when no character
// can be had: the input ended, or reading failed (then `bad` is set too).
bool fill_input(TextInput& in);

struct TextOutput {
    // The text held before a flush, twice the input's: larger writes cost
    // the file system markedly less per byte.
    static constexpr size_t kBufferSize = 2 * UNTAG_STREAM_BUFFER_SIZE;
    // The most that write_output_short takes.
    static constexpr size_t kShortWrite = 64;

    int fd = -1;
    bool is_open = false;
    bool fail = false;
    bool bad = false;
    bool to_memory = false;
    size_t used = 0;
    // The text as written, each line end a single LF, and the room for
    // every LF to become CR LF in place when the text is flushed.
    unsigned char buffer[2 * kBufferSize];

    TextOutput() = default;
    TextOutput(const TextOutput&) = delete;
    TextOutput& operator=(const TextOutput&) = delete;
    ~TextOutput();
};

// Creates or truncates `dos_path`.  Opening a stream that is still open
// fails; the flags of an earlier failure are not cleared.
void open_output(TextOutput& out, const char* dos_path);
// Collects the written bytes in memory, readable with `output_memory`.
void open_output_memory(TextOutput& out);
const unsigned char* output_memory(const TextOutput& out, size_t& size);
// Writes `size` bytes.
void write_output(TextOutput& out, const unsigned char* data, size_t size);
// Writes the buffered bytes out, each LF as CR LF; a failed write sets bad.
void flush_output(TextOutput& out);
// Flushes and closes; a failed close sets fail.
void close_output(TextOutput& out);

inline void
write_output_char(TextOutput& out, unsigned char ch)
{
    if (out.used == TextOutput::kBufferSize)
        flush_output(out);
    out.buffer[out.used++] = ch;
}

// Writes `size` bytes, at most kShortWrite, in one fixed-size copy: all
// kShortWrite bytes from `data` on must be readable (an input buffer with
// its slack).
inline void
write_output_short(TextOutput& out, const unsigned char* data, size_t size)
{
    if (out.used > TextOutput::kBufferSize - TextOutput::kShortWrite)
        flush_output(out);
    std::memcpy(out.buffer + out.used, data, TextOutput::kShortWrite);
    out.used += size;
}

// Markup conversion: the character scanner, tags and entities.
#pragma once

#include <array>
#include <cstddef>

#include "untag/ascii.h"
#include "untag/text_stream.h"

struct RunState;

// Reads one delivered character.  True when afterwards neither fail nor bad
// is set.  At the end of the input (or a read failure) it sets eof and fail
// and stores 0xFF; on a stream with a flag already set it reads nothing.
inline bool
read_char(TextInput& in, unsigned char& ch)
{
    if (in.eof || in.fail || in.bad) {
        in.fail = true;
        return false;
    }
    if (in.next == in.limit && !fill_input(in)) {
        in.eof = true;
        in.fail = true;
        ch = 0xFF;
        return false;
    }
    ch = *in.next++;
    return true;
}

// The conversion of one file of the run, as the driver, the tests, the fuzz
// targets and the benchmark all make it: the line writer starts the file,
// the input is converted to its end into output_file, the pending line is
// written and every byte handed to the host.  True when the input was read
// to its end without a read error and no write failed.  `in` and
// output_file are open; both stay open.  ScanKind::by_char takes the
// reference build of the mode: the exact mode's conversion a character at
// a time, the clean mode's tokenizer states alone.
enum class ScanKind { bulk, by_char };
bool convert_open_file(RunState& run, DosHost& host, TextInput& in, ScanKind scan = ScanKind::bulk);

// Converts one input stream to the end of its input.
void convert_stream(RunState& run, TextInput& in);
// The clean mode's conversion of one input stream to the end of its input:
// the markup read as HTML reads it and the text laid out as a browser lays
// it out.  ScanKind::by_char takes the plain build of the tokenizer and
// the text path, HTML's states alone, which the fast build must agree
// with byte for byte.
void convert_clean_stream(RunState& run, DosHost& host, TextInput& in, ScanKind scan = ScanKind::bulk);
// The same conversion one read_char and one emit_char at a time: the
// reference that the bulk path above must agree with byte for byte.
void convert_stream_by_char(RunState& run, TextInput& in);

// --- Tags (the table and the actions: untag/tag_table.h) -----------------

constexpr size_t kTagBufferSize = 256;

// Reads a tag after its '<' into the tag buffer; the text is terminated and
// lower-cased.  False when the input ended before the tag did.
bool read_tag(RunState& run, TextInput& in, char tag_text[kTagBufferSize]);
void dispatch_tag(RunState& run, const char* tag_text);
void emit_link(RunState& run, const char* tag_text);

// --- Entities (the table: untag/entity_table.h) --------------------------

constexpr size_t kMaxEntityText = 256;

void read_entity(RunState& run, TextInput& in);
// The character a ';'-terminated entity text stands for, or NUL.
unsigned char decode_entity(const char* text);

// The bytes that end an entity text: the punctuation and white space of the
// POSIX locale, from their ASCII ranges; bytes from 0x80 up belong to no
// class.
inline constexpr std::array<bool, 256> kEntityTerminators = byte_class([](unsigned char ch) {
    return (ch >= 0x21 && ch <= 0x2F) || (ch >= 0x3A && ch <= 0x40) || (ch >= 0x5B && ch <= 0x60) ||
           (ch >= 0x7B && ch <= 0x7E) || (ch >= 0x09 && ch <= 0x0D) || ch == ' ';
});

constexpr bool
is_entity_terminator(unsigned char ch)
{
    return kEntityTerminators[ch];
}

// The clean mode's reading of a page: finds its encoding as a browser does
// (encoding_sniff.h, encoding_detect.h) and hands the tokenizer its text, one span after
// another.  A page in UTF-8, and one that names no encoding, goes to the
// tokenizer as it is read: the text path reads UTF-8 and, for bytes that
// are no UTF-8, Windows-1252.  So does a page in a single-byte encoding,
// whose bytes the text path reads through `single_byte` (page_bytes.h).
// Any other encoding is decoded into UTF-8 in a buffer of its own
// (page_decoder.h).
#pragma once

#include <cstddef>
#include <optional>

#include "encoding/encoding_detect.h"
#include "encoding/encoding_sniff.h"
#include "encoding/page_bytes.h"
#include "encoding/page_decoder.h"
#include "untag/text_stream.h"

// The bytes detection reads: kDetectSize, or the stream buffer where it is
// smaller (the fuzz build's).
constexpr size_t kDetectedPrefix = kDetectSize < TextInput::kBufferSize ? kDetectSize : TextInput::kBufferSize;

struct PageReader {
    // The UTF-8 written from a page in another encoding, at most this many
    // bytes at a time.
    static constexpr size_t kDecodedSize = size_t{16} * 1024;

    TextInput* in = nullptr;
    Encoding encoding = Encoding::utf_8;
    bool decoding = false;  // false: the bytes go to the tokenizer as they are
    // A single-byte encoding's tables, for those who read its bytes; null
    // for any other encoding.
    const PageBytes* single_byte = nullptr;
    PageBytes page_bytes;
    bool finished = false;  // the end of the page has been handed on
    PageDecoder decoder;
    // The page's first bytes, which the prescan read, until they are handed
    // on; then every byte comes from `in`.
    size_t head_size = 0;
    const unsigned char* head_next = head;
    bool reading_head = false;  // the bytes last handed to the decoder are the head's
    unsigned char head[kPrescanSize + TextInput::kReadSlack];
    // Each span ends in the slack the tokenizer reads past it, as the
    // stream's buffer does.
    unsigned char decoded[kDecodedSize + TextInput::kReadSlack];

    PageReader() = default;
    PageReader(const PageReader&) = delete;
    PageReader& operator=(const PageReader&) = delete;
};

// Reads the page's first bytes from `in`, which nothing has read yet, and
// finds its encoding: its byte-order mark, else `forced` when set (the
// run's --encoding), else its <meta>, else detection (encoding_detect.h).
void start_page(PageReader& page, TextInput& in, std::optional<Encoding> forced = std::nullopt);

// The next span of the page's text, from `text` to `end` (UTF-8, or the
// page's bytes when `single_byte` is set), with
// TextInput::kReadSlack bytes after it (a '<', then zeros); false at the
// end of the page, when the input has ended or failed.
bool read_page_text(PageReader& page, const unsigned char*& text, const unsigned char*& end);

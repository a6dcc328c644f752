// The encoding of a page that names none, found from its bytes as a
// browser finds it: over the page's first kDetectSize bytes, the legacy
// encodings whose decoders take the bytes are weighed by how their
// characters fall (the letters of one language, in its letter case, or the
// common characters of a Chinese, Japanese or Korean text), and the best
// wins.  Bytes that are UTF-8 but for a few stray bytes, and bytes that
// read best as Windows-1252, stay with the reading of a page without a
// declaration: UTF-8, with Windows-1252 for the bytes that are no UTF-8.
#pragma once

#include <cstddef>

#include "encoding/encoding_tables.h"

// The prefix that detection reads: the page's first 64 KB (the page reader
// reads less where its stream buffer is smaller).
constexpr size_t kDetectSize = size_t{64} * 1024;

// True with the legacy encoding the `size` bytes at `data` read in, where
// it is neither UTF-8 nor Windows-1252; false when the page is read as
// UTF-8 with Windows-1252 for stray bytes.  The bytes end at the first
// Ctrl-Z, as the text does.
bool detect_encoding(const unsigned char* data, size_t size, Encoding& encoding);

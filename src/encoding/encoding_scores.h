// The scores of the readings of a prefix in each legacy encoding that
// detection weighs (encoding_detect.h): multi_byte_scores.cpp and
// single_byte_scores.cpp.
#pragma once

#include <cstddef>

#include "encoding/encoding_tables.h"

struct EncodingScore {
    Encoding encoding;
    long score;
};

// The best reading in Shift_JIS, EUC-JP, GBK, Big5 or EUC-KR of the bytes
// from `p` to `end`, when one takes them with at most one error in fifty
// characters and scores above 0.
bool best_multi_byte(const unsigned char* p, const unsigned char* end, EncodingScore& best);

// The best reading in a single-byte encoding, Windows-1252's winning a
// tie; its score in `western`.
EncodingScore best_single_byte(const unsigned char* p, const unsigned char* end, long& western);

// The encodings of the WHATWG Encoding Standard, their labels and the
// index tables their decoders read.  The tables live in encoding_tables.cpp,
// which scripts/gen_encoding_tables.py writes from the data of
// data/encoding/ (see data/README.md); nothing is read at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class Encoding : uint8_t {
    utf_8,
    utf_16le,
    utf_16be,
    replacement,
    x_user_defined,
    // The single-byte encodings, in the order of their rows in
    // kSingleByteChars, and last ISO-8859-8-I, which reads ISO-8859-8's row
    // (its "I" says only that the text is in logical order).
    ibm866,
    iso_8859_2,
    iso_8859_3,
    iso_8859_4,
    iso_8859_5,
    iso_8859_6,
    iso_8859_7,
    iso_8859_8,
    iso_8859_10,
    iso_8859_13,
    iso_8859_14,
    iso_8859_15,
    iso_8859_16,
    koi8_r,
    koi8_u,
    macintosh,
    windows_874,
    windows_1250,
    windows_1251,
    windows_1252,
    windows_1253,
    windows_1254,
    windows_1255,
    windows_1256,
    windows_1257,
    windows_1258,
    x_mac_cyrillic,
    iso_8859_8_i,
    // The multi-byte encodings.
    gbk,
    gb18030,
    big5,
    euc_jp,
    iso_2022_jp,
    shift_jis,
    euc_kr,
};

constexpr Encoding kFirstSingleByte = Encoding::ibm866;
constexpr Encoding kLastSingleByte = Encoding::iso_8859_8_i;
// The rows of kSingleByteChars: a row for each single-byte encoding but
// ISO-8859-8-I.
constexpr size_t kSingleByteRows = static_cast<size_t>(kLastSingleByte) - static_cast<size_t>(kFirstSingleByte);

constexpr bool
is_single_byte(Encoding encoding)
{
    return encoding >= kFirstSingleByte && encoding <= kLastSingleByte;
}

// Every label of the standard and its encoding, sorted by the label's
// bytes (all lower case), for a binary search.
struct EncodingLabel {
    std::string_view label;
    Encoding encoding;
};
extern const EncodingLabel kEncodingLabels[];
extern const size_t kEncodingLabelCount;
// The length of the longest label (encoding_tables.cpp checks it).
constexpr size_t kLongestEncodingLabel = 19;

// The encoding of a label, by the standard's "get an encoding": blanks
// (TAB, LF, FF, CR, space) around it are ignored and letter case does not
// count.  False for a label the standard does not know.
bool encoding_for_label(std::string_view label, Encoding& encoding);

// The character of each byte from 0x80 up in a single-byte encoding, by
// the standard's index of the encoding: a row of 128 per encoding from
// kFirstSingleByte on (kSingleByteRows of them).  Every character is in the Basic Multilingual Plane
// and none is ASCII; a byte the index leaves without one gives U+FFFD.
extern const char16_t kSingleByteChars[][128];

// The character of `byte`, 0x80 or above, in the single-byte `encoding`.
inline char16_t
single_byte_char(Encoding encoding, unsigned char byte)
{
    const Encoding row = encoding == Encoding::iso_8859_8_i ? Encoding::iso_8859_8 : encoding;
    return kSingleByteChars[static_cast<size_t>(row) - static_cast<size_t>(kFirstSingleByte)][byte - 0x80];
}

// One of the standard's indexes of pointers to code points: `count` code
// points from pointer `first` on, 0 for a pointer without one.
struct PointerIndex {
    const uint16_t* code_points;
    uint16_t first;
    uint16_t count;
};

extern const PointerIndex kJis0208Index;
extern const PointerIndex kJis0212Index;
extern const PointerIndex kEucKrIndex;
extern const PointerIndex kGb18030Index;
// Big5 reaches past the Basic Multilingual Plane: a pointer whose bit is
// set in kBig5Plane2 stands for its table value plus 0x20000.
extern const PointerIndex kBig5Index;
extern const uint8_t kBig5Plane2[];
extern const PointerIndex kIso2022JpKatakanaIndex;

// The code point of `pointer` in `index`, 0 for none.
inline char32_t
index_code_point(const PointerIndex& index, size_t pointer)
{
    size_t at = pointer - index.first;
    return at < index.count ? index.code_points[at] : 0;
}

// The standard's "index gb18030 ranges": the pointer and the code point
// where each range begins, pointers ascending.
struct Gb18030Range {
    uint32_t pointer;
    uint32_t code_point;
};
extern const Gb18030Range kGb18030Ranges[];
extern const size_t kGb18030RangeCount;

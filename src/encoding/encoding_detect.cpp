// Detection of an undeclared page's encoding.  Three steps over the
// prefix: whether it is UTF-8 (more whole UTF-8 sequences than stray
// bytes), ISO-2022-JP (7-bit with its escapes), or else the legacy
// encoding whose reading scores best.  A multi-byte encoding scores by
// where its characters fall in its character set (kana, the common Han of
// each set, Hangul, word spaces between Hangul); a single-byte encoding by
// the language whose letters its reading gives best, in its letter case.
// Windows-1252 wins any near tie: its reading is the one without detection.
#include "encoding/encoding_detect.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "encoding/encoding_scores.h"
#include "encoding/utf8_decoder.h"

namespace {

constexpr unsigned char kCtrlZByte = 0x1A;
constexpr unsigned char kEscape = 0x1B;

// What the UTF-8 pass finds.
struct Utf8Count {
    size_t valid = 0;  // whole sequences of two to four bytes
    size_t stray = 0;  // bytes from 0x80 up in none
    bool iso_2022_jp_escape = false;
};

Utf8Count
count_utf8(const unsigned char* p, const unsigned char* end)
{
    Utf8Count count;
    while (p < end) {
        // Eight ASCII bytes at once.
        if (end - p >= 8) {
            uint64_t block;
            std::memcpy(&block, p, 8);
            if ((block & 0x8080808080808080U) == 0 && std::memchr(p, kEscape, 8) == nullptr) {
                p += 8;
                continue;
            }
        }
        const unsigned char byte = *p;
        if (byte == kEscape && end - p >= 3 &&
            ((p[1] == '$' && (p[2] == 'B' || p[2] == '@')) || (p[1] == '(' && (p[2] == 'J' || p[2] == 'I'))))
            count.iso_2022_jp_escape = true;
        if (byte < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        const size_t length = whole_utf8_sequence(p, end, cp);
        if (length == 0) {
            ++count.stray;
            ++p;
        } else {
            ++count.valid;
            p += length;
        }
    }
    return count;
}

}  // namespace

bool
detect_encoding(const unsigned char* data, size_t size, Encoding& encoding)
{
    const void* ctrl_z = std::memchr(data, kCtrlZByte, size);
    const unsigned char* end = ctrl_z != nullptr ? static_cast<const unsigned char*>(ctrl_z) : data + size;
    const Utf8Count utf8 = count_utf8(data, end);
    if (utf8.stray == 0 && utf8.valid == 0 && utf8.iso_2022_jp_escape) {
        encoding = Encoding::iso_2022_jp;
        return true;
    }
    if (utf8.stray <= utf8.valid)
        return false;
    long western = 0;
    EncodingScore best = best_single_byte(data, end, western);
    // Windows-1252 keeps a page unless another reading is clearly better.
    const long margin = std::max<long>(8, static_cast<long>(utf8.stray) / 8);
    EncodingScore multi;
    if (best_multi_byte(data, end, multi) && multi.score * 2 >= margin && multi.score * 2 > best.score)
        best = multi;
    if (best.encoding == Encoding::windows_1252 || best.score < western + margin)
        return false;
    encoding = best.encoding;
    return true;
}

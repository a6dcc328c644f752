// How a prefix reads in each multi-byte encoding: the share of its bytes
// the encoding takes, and where its characters fall in the encoding's
// character set (kana, the common Han of each set, Hangul, the blanks
// between Korean words).
#include <cstdint>

#include "encoding/encoding_scores.h"

namespace {

constexpr bool
in_range(unsigned byte, unsigned low, unsigned high)
{
    return byte >= low && byte <= high;
}

// The reading of the prefix in one multi-byte encoding.
struct MultiByteScore {
    long score = 0;
    size_t chars = 0;   // characters from 0x80 up
    size_t errors = 0;  // sequences the encoding does not take
};

// How common the two-byte character `lead`, `trail` is in a text of its
// encoding, from the layout of its character set.
using PairWeight = int (*)(unsigned lead, unsigned trail);

int
shift_jis_weight(unsigned lead, unsigned trail)
{
    if (lead == 0x82 && trail >= 0x9F)
        return 3;  // hiragana
    if (lead == 0x83 && trail <= 0x96)
        return 2;  // katakana
    if (lead == 0x81 || in_range(lead, 0x88, 0x98))
        return 1;  // punctuation, the first level of kanji
    if (in_range(lead, 0x99, 0x9F) || in_range(lead, 0xE0, 0xEA) || in_range(lead, 0x82, 0x84))
        return 0;
    return -1;  // vendors' and users' rows
}

int
euc_jp_weight(unsigned lead, unsigned trail)
{
    if (trail < 0xA1)
        return -2;
    if (lead == 0xA4)
        return 3;
    if (lead == 0xA5)
        return 2;
    if (lead == 0xA1 || in_range(lead, 0xB0, 0xCF))
        return 1;
    if (in_range(lead, 0xA9, 0xAF) || lead >= 0xF5)
        return -2;
    return 0;
}

int
gbk_weight(unsigned lead, unsigned trail)
{
    if (lead < 0xA1 || trail < 0xA1)
        return -1;  // GBK's additions to GB 2312
    if (lead == 0xA1 || in_range(lead, 0xB0, 0xD7))
        return 1;  // punctuation, the first level of hanzi
    if (lead == 0xA4 || lead == 0xA5)
        return -1;  // kana
    if (in_range(lead, 0xAA, 0xAF) || lead >= 0xF8)
        return -2;
    return 0;
}

int
big5_weight(unsigned lead, unsigned trail)
{
    const unsigned code = lead << 8 | trail;
    if (in_range(code, 0xA140, 0xA3BF) || in_range(code, 0xA440, 0xC67E))
        return 1;  // punctuation, the common hanzi
    if (in_range(code, 0xC6A1, 0xC8FE) || in_range(code, 0xA3C0, 0xA3FE))
        return -2;
    if (in_range(code, 0xC940, 0xF9D5))
        return 0;
    return -1;
}

int
euc_kr_weight(unsigned lead, unsigned trail)
{
    if (lead < 0xA1 || trail < 0xA1)
        return -1;  // the extended Hangul of code page 949
    if (in_range(lead, 0xB0, 0xC8) || lead == 0xA1)
        return 1;  // Hangul, punctuation
    if (lead == 0xC9 || lead == 0xFE || in_range(lead, 0xAD, 0xAF))
        return -2;
    return 0;
}

// Shift_JIS: the lead bytes 0x81 to 0x9F and 0xE0 to 0xFC, single
// half-width katakana 0xA1 to 0xDF.
MultiByteScore
score_shift_jis(const unsigned char* p, const unsigned char* end)
{
    MultiByteScore s;
    for (; p < end; ++p) {
        const unsigned byte = *p;
        if (byte < 0x80)
            continue;
        ++s.chars;
        if (in_range(byte, 0xA1, 0xDF)) {
            s.score -= 1;
            continue;
        }
        if (byte == 0x80 || byte == 0xA0 || byte >= 0xFD) {
            ++s.errors;
            continue;
        }
        if (p + 1 == end)
            break;
        const unsigned trail = p[1];
        if (!in_range(trail, 0x40, 0x7E) && !in_range(trail, 0x80, 0xFC)) {
            ++s.errors;
            continue;
        }
        ++p;
        s.score += shift_jis_weight(byte, trail);
    }
    return s;
}

// EUC-JP: pairs of 0xA1 to 0xFE, 0x8E before half-width katakana, 0x8F
// before a pair of JIS X 0212.
MultiByteScore
score_euc_jp(const unsigned char* p, const unsigned char* end)
{
    MultiByteScore s;
    for (; p < end; ++p) {
        const unsigned byte = *p;
        if (byte < 0x80)
            continue;
        ++s.chars;
        const size_t left = static_cast<size_t>(end - p);
        if (byte == 0x8F && left >= 3 && in_range(p[1], 0xA1, 0xFE) && in_range(p[2], 0xA1, 0xFE)) {
            p += 2;
            s.score -= 1;
        } else if (byte == 0x8E && left >= 2 && in_range(p[1], 0xA1, 0xDF)) {
            ++p;
            s.score -= 1;
        } else if (in_range(byte, 0xA1, 0xFE) && left >= 2 && in_range(p[1], 0xA1, 0xFE)) {
            s.score += euc_jp_weight(byte, p[1]);
            ++p;
        } else if (left > 2) {
            ++s.errors;
        }
    }
    return s;
}

// GBK, Big5 and EUC-KR: a lead byte 0x81 to 0xFE and a trail byte in
// `trail_low` to 0xFE but 0x7F (GBK's four-byte forms count as rare
// characters).  EUC-KR's text sets words apart with blanks: each blank
// between two characters adds to its score.
MultiByteScore
score_pairs(const unsigned char* p, const unsigned char* end, unsigned trail_low, PairWeight weight, bool spaced_words,
            bool four_bytes)
{
    MultiByteScore s;
    const unsigned char* last_char_end = nullptr;
    for (; p < end; ++p) {
        const unsigned byte = *p;
        if (byte < 0x80)
            continue;
        ++s.chars;
        if (spaced_words && last_char_end != nullptr && p - last_char_end == 1 && *last_char_end == ' ')
            s.score += 1;
        if (byte == 0x80 || byte == 0xFF) {
            ++s.errors;
            continue;
        }
        if (p + 1 == end)
            break;
        const unsigned trail = p[1];
        if (four_bytes && in_range(trail, 0x30, 0x39)) {
            if (end - p < 4)
                break;
            if (!in_range(p[2], 0x81, 0xFE) || !in_range(p[3], 0x30, 0x39)) {
                ++s.errors;
                continue;
            }
            p += 3;
            s.score -= 2;
            last_char_end = p + 1;
            continue;
        }
        const bool big5_gap = trail_low == 0x40 && !four_bytes && in_range(trail, 0x7F, 0xA0);
        if (trail < trail_low || trail == 0x7F || trail == 0xFF || big5_gap) {
            ++s.errors;
            continue;
        }
        ++p;
        s.score += weight(byte, trail);
        last_char_end = p + 1;
    }
    return s;
}

}  // namespace

bool
best_multi_byte(const unsigned char* p, const unsigned char* end, EncodingScore& best)
{
    const EncodingScore none{Encoding::windows_1252, 0};
    best = none;
    bool found = false;
    auto weigh = [&](Encoding encoding, const MultiByteScore& s) {
        if (s.chars == 0 || s.errors * 50 > s.chars)
            return;
        const long score = s.score - 10 * static_cast<long>(s.errors);
        if (!found || score > best.score)
            best = {encoding, score};
        found = true;
    };
    weigh(Encoding::shift_jis, score_shift_jis(p, end));
    weigh(Encoding::euc_jp, score_euc_jp(p, end));
    weigh(Encoding::gbk, score_pairs(p, end, 0x40, gbk_weight, false, true));
    weigh(Encoding::big5, score_pairs(p, end, 0x40, big5_weight, false, false));
    weigh(Encoding::euc_kr, score_pairs(p, end, 0x41, euc_kr_weight, true, false));
    return found && best.score > 0;
}

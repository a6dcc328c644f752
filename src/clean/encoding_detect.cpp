// Detection of an undeclared page's encoding.  Three steps over the
// prefix: whether it is UTF-8 (more whole UTF-8 sequences than stray
// bytes), ISO-2022-JP (7-bit with its escapes), or else the legacy
// encoding whose reading scores best.  A multi-byte encoding scores by
// where its characters fall in its character set (kana, the common Han of
// each set, Hangul, word spaces between Hangul); a single-byte encoding by
// the language whose letters its reading gives best, in its letter case.
// Windows-1252 wins any near tie: its reading is the one without detection.
#include "encoding_detect.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "utf8_decoder.h"

namespace {

constexpr unsigned char kCtrlZByte = 0x1A;
constexpr unsigned char kEscape = 0x1B;

constexpr bool
in_range(unsigned byte, unsigned low, unsigned high)
{
    return byte >= low && byte <= high;
}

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

// ---- the multi-byte encodings ----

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
score_pairs(const unsigned char* p, const unsigned char* end, unsigned trail_low, PairWeight weight,
            bool spaced_words, bool four_bytes)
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

// ---- the single-byte encodings ----

// The lower-case form of a letter of the scripts the single-byte encodings
// hold, with `upper` set for a capital; 0 for a character that is no
// letter.  The letters of scripts without case are themselves.
char16_t
fold_letter(char16_t c, bool& upper)
{
    upper = false;
    if (in_range(c, 0xC0, 0xDE) && c != 0xD7) {
        upper = true;
        return static_cast<char16_t>(c + 0x20);
    }
    if (in_range(c, 0xDF, 0xFF) && c != 0xF7)
        return c;
    if (in_range(c, 0x100, 0x17F)) {
        if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
            return c;
        if (c == 0x130) {  // İ
            upper = true;
            return c;
        }
        if (c == 0x178) {  // Ÿ
            upper = true;
            return 0xFF;
        }
        const bool odd_capitals = in_range(c, 0x139, 0x148) || in_range(c, 0x179, 0x17E);
        upper = odd_capitals ? (c & 1) != 0 : (c & 1) == 0;
        return upper ? static_cast<char16_t>(c + 1) : c;
    }
    if (in_range(c, 0x218, 0x21B)) {  // Ș ș Ț ț
        upper = (c & 1) == 0;
        return static_cast<char16_t>(c | 1);
    }
    if (in_range(c, 0x410, 0x42F) || in_range(c, 0x391, 0x3AB)) {
        upper = c != 0x3A2;
        return upper ? static_cast<char16_t>(c + 0x20) : 0;
    }
    if (in_range(c, 0x400, 0x40F)) {
        upper = true;
        return static_cast<char16_t>(c + 0x50);
    }
    if (c == 0x490) {
        upper = true;
        return 0x491;
    }
    if (c == 0x386 || in_range(c, 0x388, 0x38A) || c == 0x38C || c == 0x38E || c == 0x38F) {
        upper = true;
        constexpr std::u16string_view kCapitals = u"\u0386\u0388\u0389\u038A\u038C\u038E\u038F";
        constexpr std::u16string_view kSmall = u"\u03AC\u03AD\u03AE\u03AF\u03CC\u03CD\u03CE";
        return kSmall[kCapitals.find(c)];
    }
    if (in_range(c, 0x430, 0x45F) || c == 0x491 || in_range(c, 0x3AC, 0x3CE) || c == 0x390)
        return c;
    // Hebrew with its points, Arabic and Persian letters, Thai.
    if (in_range(c, 0x5B0, 0x5F4) || in_range(c, 0x621, 0x652) || in_range(c, 0x671, 0x6D3) ||
        in_range(c, 0xE01, 0xE4E))
        return c;
    return 0;
}

bool
is_cased_non_latin(char16_t letter)
{
    return in_range(letter, 0x370, 0x52F);
}

bool
is_bad_char(char16_t c)
{
    return in_range(c, 0x80, 0x9F) || c == 0xFFFD;
}

// Punctuation that any text may hold: the no-break space, quotes, dashes,
// the ellipsis, bullets, the numero sign.
bool
is_plain_punctuation(char16_t c)
{
    return c == 0xA0 || c == 0xAB || c == 0xBB || c == 0xA1 || c == 0xBF || c == 0xB7 || c == 0x2116 ||
           in_range(c, 0x2010, 0x2027) || c == 0x2039 || c == 0x203A;
}

// The letters beyond ASCII of a language, in lower case; or, for a script
// without case, the range of its letters.
struct Language {
    std::u16string_view letters;
    char16_t first = 0;
    char16_t last = 0;
};

// clang-format off
constexpr Language kLanguages[] = {
    {u"àâæçéèêëîïôœùûüÿ"},               // French
    {u"äöüßé"},                          // German
    {u"áéíñóúü"},                        // Spanish
    {u"áàâãçéêíóôõú"},                   // Portuguese
    {u"àèéìíòóù"},                       // Italian
    {u"àçèéíïòóúü"},                     // Catalan
    {u"áéëèïóöü"},                       // Dutch
    {u"åäöé"},                           // Swedish, Finnish
    {u"åæøéó"},                          // Danish, Norwegian
    {u"áæðéíóöþúý"},                     // Icelandic
    {u"áčďéěíňóřšťúůýž"},                // Czech
    {u"áäčďéíĺľňóôŕšťúýž"},              // Slovak
    {u"ąćęłńóśźż"},                      // Polish
    {u"áéíóöőúüű"},                      // Hungarian
    {u"ăâîșțşţ"},                        // Romanian
    {u"čćđšž"},                          // Croatian, Slovenian, Bosnian
    {u"çğıİöşüâî"},                      // Turkish
    {u"ąčęėįšųūž"},                      // Lithuanian
    {u"āčēģīķļņšūž"},                    // Latvian
    {u"äöõüšž"},                         // Estonian
    {u"абвгдежзийклмнопрстуфхцчшщъыьэюяё"},  // Russian
    {u"абвгдежзийклмнопрстуфхцчшщьюяєіїґ"},  // Ukrainian
    {u"абвгдежзйклмнопрстуфхцчшыьэюяёіў"},   // Belarusian
    {u"абвгдежзийклмнопрстуфхцчшщъьюя"},     // Bulgarian
    {u"абвгдђежзијклљмнњопрстћуфхцчџш"},     // Serbian
    {u"αβγδεζηθικλμνξοπρστυφχψωςάέήίόύώϊϋΐΰ"},  // Greek
    {u"", 0x5B0, 0x5F4},                 // Hebrew
    {u"", 0x621, 0x6D3},                 // Arabic, Persian
    {u"", 0xE01, 0xE4E},                 // Thai
};
// clang-format on

bool
has_letter(const Language& language, char16_t letter)
{
    if (language.first != 0)
        return in_range(letter, language.first, language.last);
    return language.letters.find(letter) != std::u16string_view::npos;
}

// The single-byte encodings detection weighs, Windows-1252 first: it wins
// a tie.
constexpr Encoding kSingleByteCandidates[] = {
    Encoding::windows_1252, Encoding::windows_1250,  Encoding::iso_8859_2,     Encoding::iso_8859_16,
    Encoding::macintosh,    Encoding::windows_1253,  Encoding::iso_8859_7,     Encoding::windows_1251,
    Encoding::koi8_r,       Encoding::koi8_u,        Encoding::iso_8859_5,     Encoding::ibm866,
    Encoding::x_mac_cyrillic, Encoding::windows_1254,  Encoding::windows_1257,   Encoding::iso_8859_13,
    Encoding::windows_1255, Encoding::iso_8859_8,    Encoding::windows_1256,   Encoding::iso_8859_6,
    Encoding::windows_874,
};

// What precedes a byte from 0x80 up: an ASCII small letter, an ASCII
// capital, other ASCII, or a byte from 0x80 up (kBefore + its value - 0x80).
enum Before : unsigned { ascii_small, ascii_capital, ascii_other, kBefore };
constexpr size_t kBeforeKinds = kBefore + 128;

// How often each byte from 0x80 up follows each kind of byte: every
// single-byte reading is scored from these counts.
struct BytePairs {
    std::vector<uint32_t> counts = std::vector<uint32_t>(kBeforeKinds * 128);
};

unsigned
before_kind(unsigned char byte)
{
    if (byte >= 0x80)
        return kBefore + byte - 0x80;
    if (byte >= 'a' && byte <= 'z')
        return ascii_small;
    if (byte >= 'A' && byte <= 'Z')
        return ascii_capital;
    return ascii_other;
}

void
count_pairs(const unsigned char* p, const unsigned char* end, BytePairs& pairs)
{
    unsigned before = ascii_other;
    for (; p < end; ++p) {
        if (*p >= 0x80)
            ++pairs.counts[before * 128 + (*p - 0x80)];
        before = before_kind(*p);
    }
}

// The best language's letters count for a reading, each letter outside it
// three times against it.
long
language_score(const std::array<uint32_t, 128>& letters, const std::array<char16_t, 128>& folded)
{
    long best = 0;
    bool first = true;
    for (const Language& language : kLanguages) {
        long score = 0;
        for (size_t i = 0; i < 128; ++i) {
            if (letters[i] == 0)
                continue;
            score += has_letter(language, folded[i]) ? long{letters[i]} : -3 * long{letters[i]};
        }
        if (first || score > best)
            best = score;
        first = false;
    }
    return best;
}

// The score of a reading of the prefix in the single-byte `encoding`.
long
score_single_byte(Encoding encoding, const BytePairs& pairs)
{
    std::array<char16_t, 128> folded{};
    std::array<bool, 128> capital{};
    for (unsigned i = 0; i < 128; ++i) {
        bool upper = false;
        folded[i] = fold_letter(single_byte_char(encoding, static_cast<unsigned char>(0x80 + i)), upper);
        capital[i] = upper;
    }
    std::array<uint32_t, 128> letters{};
    long score = 0;
    for (unsigned before = 0; before < kBeforeKinds; ++before) {
        const bool after_high = before >= kBefore;
        const bool after_small = before == ascii_small || (after_high && folded[before - kBefore] != 0 &&
                                                            !capital[before - kBefore]);
        const bool after_capital = before == ascii_capital || (after_high && capital[before - kBefore]);
        const bool after_ascii_letter = before == ascii_small || before == ascii_capital;
        for (unsigned i = 0; i < 128; ++i) {
            const long n = pairs.counts[before * 128 + i];
            if (n == 0)
                continue;
            const char16_t c = single_byte_char(encoding, static_cast<unsigned char>(0x80 + i));
            if (folded[i] == 0) {
                // Windows-1252's five undefined bytes are read as C1 controls
                // without detection too: there they cost no more than a symbol.
                if (is_bad_char(c) && encoding != Encoding::windows_1252)
                    score -= 10 * n;
                else if (!is_plain_punctuation(c))
                    score -= n;
                else if (!after_high)
                    score += n;  // quotes and dashes among ASCII
                continue;
            }
            // A letter counts inside a word, where punctuation read as a
            // letter seldom stands.
            if (after_small || after_capital)
                letters[i] += static_cast<uint32_t>(n);
            // A capital inside a word, a letter of another script inside a
            // word of ASCII letters.
            if (capital[i] && after_small)
                score -= 3 * n;
            else if (capital[i] && after_capital && is_cased_non_latin(folded[i]))
                score -= n;
            if (after_ascii_letter && folded[i] >= 0x370)
                score -= 3 * n;
        }
    }
    return score + language_score(letters, folded);
}

struct Candidate {
    Encoding encoding;
    long score;
};

// The best multi-byte reading, when one takes the bytes with at most one
// error in fifty characters.
bool
best_multi_byte(const unsigned char* p, const unsigned char* end, Candidate& best)
{
    const Candidate none{Encoding::windows_1252, 0};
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
    BytePairs pairs;
    count_pairs(data, end, pairs);
    const long western = score_single_byte(Encoding::windows_1252, pairs);
    Candidate best{Encoding::windows_1252, western};
    for (Encoding candidate : kSingleByteCandidates) {
        const long score = score_single_byte(candidate, pairs);
        if (score > best.score)
            best = {candidate, score};
    }
    // Windows-1252 keeps a page unless another reading is clearly better.
    const long margin = std::max<long>(8, static_cast<long>(utf8.stray) / 8);
    Candidate multi;
    if (best_multi_byte(data, end, multi) && multi.score * 2 >= margin && multi.score * 2 > best.score)
        best = multi;
    if (best.encoding == Encoding::windows_1252 || best.score < western + margin)
        return false;
    encoding = best.encoding;
    return true;
}

// How a prefix reads in each single-byte encoding: how its letters fit
// the letters of one language, in that language's letter case, and how
// few symbols and control characters it gives.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "encoding/encoding_scores.h"

namespace {

constexpr bool
in_range(unsigned byte, unsigned low, unsigned high)
{
    return byte >= low && byte <= high;
}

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

constexpr size_t kLanguageCount = std::size(kLanguages);

// The letters of every language of kLanguages, sorted, and each language's
// of them as bits, so that a letter is looked up once for all languages.
struct LetterSets {
    std::vector<char16_t> letters;
    std::vector<std::array<uint64_t, 4>> bits = std::vector<std::array<uint64_t, 4>>(kLanguageCount);
};

LetterSets
make_letter_sets()
{
    LetterSets sets;
    for (const Language& language : kLanguages)
        sets.letters.insert(sets.letters.end(), language.letters.begin(), language.letters.end());
    std::sort(sets.letters.begin(), sets.letters.end());
    sets.letters.erase(std::unique(sets.letters.begin(), sets.letters.end()), sets.letters.end());
    for (size_t l = 0; l < kLanguageCount; ++l) {
        for (char16_t letter : kLanguages[l].letters) {
            const auto at = static_cast<size_t>(std::lower_bound(sets.letters.begin(), sets.letters.end(), letter) -
                                                sets.letters.begin());
            // The languages hold fewer than 256 letters in all (155).
            if (at < 256)
                sets.bits[l][at / 64] |= uint64_t{1} << (at % 64);
        }
    }
    return sets;
}

// The single-byte encodings detection weighs, Windows-1252 first: it wins
// a tie.
constexpr Encoding kSingleByteCandidates[] = {
    Encoding::windows_1252,   Encoding::windows_1250, Encoding::iso_8859_2,   Encoding::iso_8859_16,
    Encoding::macintosh,      Encoding::windows_1253, Encoding::iso_8859_7,   Encoding::windows_1251,
    Encoding::koi8_r,         Encoding::koi8_u,       Encoding::iso_8859_5,   Encoding::ibm866,
    Encoding::x_mac_cyrillic, Encoding::windows_1254, Encoding::windows_1257, Encoding::iso_8859_13,
    Encoding::windows_1255,   Encoding::iso_8859_8,   Encoding::windows_1256, Encoding::iso_8859_6,
    Encoding::windows_874,
};

// What precedes a byte from 0x80 up: an ASCII small letter, an ASCII
// capital, other ASCII, or a byte from 0x80 up (kBefore + its value - 0x80).
enum Before : unsigned { ascii_small, ascii_capital, ascii_other, kBefore };
constexpr size_t kBeforeKinds = kBefore + 128;

// How often a byte from 0x80 up follows a kind of byte, for each pair that
// the prefix holds: every single-byte reading is scored from these counts.
struct BytePair {
    unsigned before;
    unsigned byte;  // less 0x80
    long count;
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

std::vector<BytePair>
count_pairs(const unsigned char* p, const unsigned char* end)
{
    std::vector<uint32_t> counts(kBeforeKinds * 128);
    unsigned before = ascii_other;
    for (; p < end; ++p) {
        if (*p >= 0x80)
            ++counts[before * 128 + (*p - 0x80)];
        before = before_kind(*p);
    }
    std::vector<BytePair> pairs;
    for (size_t at = 0; at < counts.size(); ++at) {
        if (counts[at] != 0)
            pairs.push_back(
                {static_cast<unsigned>(at / 128), static_cast<unsigned>(at % 128), static_cast<long>(counts[at])});
    }
    return pairs;
}

// The best language's letters count for a reading, each letter outside it
// three times against it.
long
language_score(const std::array<uint32_t, 128>& letters, const std::array<char16_t, 128>& folded,
               const LetterSets& sets)
{
    std::array<long, kLanguageCount> scores{};
    for (size_t i = 0; i < 128; ++i) {
        if (letters[i] == 0)
            continue;
        const auto found = std::lower_bound(sets.letters.begin(), sets.letters.end(), folded[i]);
        const auto at = static_cast<size_t>(found - sets.letters.begin());
        const bool listed = found != sets.letters.end() && *found == folded[i] && at < 256;
        for (size_t l = 0; l < kLanguageCount; ++l) {
            const Language& language = kLanguages[l];
            const bool in = language.first != 0 ? in_range(folded[i], language.first, language.last)
                                                : listed && ((sets.bits[l][at / 64] >> (at % 64)) & 1) != 0;
            scores[l] += in ? static_cast<long>(letters[i]) : -3 * static_cast<long>(letters[i]);
        }
    }
    return *std::max_element(scores.begin(), scores.end());
}

// The score of a reading of the prefix in the single-byte `encoding`.
long
score_single_byte(Encoding encoding, const std::vector<BytePair>& pairs, const LetterSets& sets)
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
    for (const BytePair& pair : pairs) {
        const unsigned before = pair.before;
        const unsigned i = pair.byte;
        const long n = pair.count;
        const bool after_high = before >= kBefore;
        const bool after_small = before == ascii_small ||
                                 (after_high && folded[before - kBefore] != 0 && !capital[before - kBefore]);
        const bool after_capital = before == ascii_capital || (after_high && capital[before - kBefore]);
        const bool after_ascii_letter = before == ascii_small || before == ascii_capital;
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
        // A letter counts inside a word, where punctuation read as a letter
        // seldom stands.
        if (after_small || after_capital)
            letters[i] += static_cast<uint32_t>(n);
        // A capital inside a word, a letter of another script inside a word
        // of ASCII letters.
        if (capital[i] && after_small)
            score -= 3 * n;
        else if (capital[i] && after_capital && is_cased_non_latin(folded[i]))
            score -= n;
        if (after_ascii_letter && folded[i] >= 0x370)
            score -= 3 * n;
    }
    return score + language_score(letters, folded, sets);
}

}  // namespace

EncodingScore
best_single_byte(const unsigned char* p, const unsigned char* end, long& western)
{
    const std::vector<BytePair> pairs = count_pairs(p, end);
    const LetterSets sets = make_letter_sets();
    western = score_single_byte(Encoding::windows_1252, pairs, sets);
    EncodingScore best{Encoding::windows_1252, western};
    for (Encoding candidate : kSingleByteCandidates) {
        const long score = score_single_byte(candidate, pairs, sets);
        if (score > best.score)
            best = {candidate, score};
    }
    return best;
}

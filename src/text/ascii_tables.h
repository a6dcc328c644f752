// The clean mode's character tables: the ASCII text of every code point and
// HTML's named character references.  Both live in ascii_tables.cpp, which
// scripts/gen_clean_tables.py writes from the data of data/ (see
// data/README.md); nothing is read at run time.  The generator writes data
// only: the lookups are here and in named_references.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// What a code point becomes in the text file.
struct AsciiText {
    // Printable ASCII (0x20 to 0x7E), or one of TAB, LF, FF and CR, which
    // stay white space; empty for a character that gives nothing (a
    // control character, a soft hyphen, a zero-width character, a
    // combining accent).  "?" for a character without an ASCII form.
    std::string_view text;
    // A no-break or other typographic space: text is " ", and the blank is
    // never collapsed with the white space around it (a line may still be
    // broken there).
    bool hard_blank;
    // A blank separates the text from a word before it: the syllable of a
    // Han character, as in "zhong wen".
    bool spaced;
};

// The text of every code point, as two-level tables: the text of `cp` is
// slot kSlots[kNumbers[(kBlocks[cp >> kShift] << kShift) + (cp & low bits)]],
// which holds its offset in kPool << 10, its size << 2, 2 when it is
// spaced and 1 for a hard blank.  Slot 0 is "?".
namespace text_table {
constexpr unsigned kShift = 7;
extern const char kPool[];
extern const std::uint32_t kSlots[];
extern const std::uint16_t kBlocks[];
extern const std::uint16_t kNumbers[];
}  // namespace text_table

// CLDR's transliteration of `cp` to Latin for its script, where CLDR has
// one, then Latin-ASCII, with the overrides of data/ascii-overrides.tsv;
// a value past U+10FFFF gives "?".  Inline: the text path looks up every
// character that is not ASCII.
inline AsciiText
ascii_text(char32_t cp)
{
    using namespace text_table;
    std::uint32_t number = 0;
    if (cp <= 0x10FFFF) {
        const std::size_t block = kBlocks[cp >> kShift];
        number = kNumbers[(block << kShift) + (cp & ((char32_t{1} << kShift) - 1))];
    }
    const std::uint32_t slot = kSlots[number];
    return {std::string_view(kPool + (slot >> 10), (slot >> 2) & 0xFF), (slot & 1) != 0, (slot & 2) != 0};
}

// The length of the longest named reference, ';' included: a buffer of
// this many bytes after the '&' always holds the longest match.
constexpr std::size_t kLongestReferenceName = 32;

// HTML's named character references, the names in byte order: name i is
// kNamePool[kNameOffsets[i] .. kNameOffsets[i + 1]), and stands for the one
// or two code points of kNameChars[i] (the second 0 when there is one).
namespace reference_table {
extern const char kNamePool[];
extern const std::uint16_t kNameOffsets[];
extern const char32_t kNameChars[][2];
extern const std::size_t kNameCount;
}  // namespace reference_table

struct NamedMatch {
    std::size_t size;  // of the name matched, ';' included; 0 when none
    char32_t first;    // the code point the name stands for
    char32_t second;   // a second one (a few names stand for two), or 0
};

// The longest name of HTML's list that `text`, the bytes after an '&',
// begins with; names are compared byte for byte, letter case counting.  A
// legacy name without ';' (e.g. "amp", "not") matches where its ';' form
// does not; the caller applies HTML's rule for such names in attribute
// values.  Reads at most kLongestReferenceName bytes.
NamedMatch match_named_reference(const char* text, std::size_t size);

// The clean mode's generated tables: the ASCII text of code points (CLDR's
// transforms to Latin, Latin-ASCII, the overrides, "?" for the rest) and the
// longest-prefix match of HTML's named character references.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "text/ascii_tables.h"

namespace {

std::string
code_point_name(char32_t cp)
{
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(cp));
    return name;
}

struct TextCase {
    char32_t cp;
    std::string_view text;
    bool hard_blank = false;
    bool spaced = false;
};

void
check_texts(const std::vector<TextCase>& cases)
{
    for (const TextCase& c : cases) {
        SCOPED_TRACE(code_point_name(c.cp));
        const AsciiText got = ascii_text(c.cp);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.hard_blank, c.hard_blank);
        EXPECT_EQ(got.spaced, c.spaced);
    }
}

TEST(AsciiText, LatinLettersLoseTheirAccentsAndLigaturesAreSpelledOut)
{
    // clang-format off
    check_texts({
        {U'é', "e"}, {U'È', "E"}, {U'Å', "A"}, {0x212B, "A"} /* angstrom sign */,
        {U'ç', "c"}, {U'ñ', "n"}, {U'ü', "u"}, {U'ÿ', "y"}, {U'Ÿ', "Y"},
        {U'Ł', "L"}, {U'ø', "o"}, {U'ð', "d"}, {U'þ', "th"}, {U'ß', "ss"},
        {0x1E9E, "SS"} /* capital sharp s */, {U'Æ', "AE"}, {U'œ', "oe"},
        {0x01C5, "Dz"} /* Dz with caron, title case */, {0xFB01, "fi"}, {0xFF21, "A"} /* fullwidth A */,
        {0x1E69, "s"} /* s with dot below and dot above */, {U'ƒ', "f"},
    });
    // clang-format on
}

TEST(AsciiText, PunctuationAndSymbolsOfCldr)
{
    // clang-format off
    check_texts({
        {0x2014, "-"} /* em dash, &mdash; */, {0x2013, "-"}, {0x2010, "-"}, {0x2212, "-"} /* minus */,
        {0x2018, "'"}, {0x2019, "'"} /* &rsquo; */, {0x201A, ","}, {0x201C, "\""} /* &ldquo; */,
        {0x201D, "\""}, {0x201E, ",,"}, {0x2039, "<"}, {0x203A, ">"}, {U'«', "<<"}, {U'»', ">>"},
        {U'©', "(C)"}, {U'®', "(R)"}, {U'½', " 1/2"}, {U'¼', " 1/4"}, {U'×', "*"}, {U'÷', "/"},
        {U'±', "+/-"}, {U'¡', "!"}, {U'¿', "?"}, {0x02C6, "^"}, {0x2032, "'"} /* prime */,
        {0xFF1B, ";"} /* fullwidth semicolon */,
    });
    // clang-format on
}

TEST(AsciiText, OverridesWinOverCldr)
{
    // clang-format off
    check_texts({
        {U'€', "EUR"}, {U'™', "(TM)"}, {U'←', "<-"}, {U'→', "->"}, {U'…', "..."},
        // the marks of list items and menus
        {0x00B7, "."}, {0x2022, "*"}, {0x2023, "*"}, {0x2043, "-"}, {0x25CF, "*"},
        // soft hyphen (CLDR: "-") and the invisible format characters
        {0x00AD, ""}, {0x200B, ""}, {0x200C, ""}, {0x200D, ""}, {0x200E, ""}, {0x200F, ""},
        {0x202A, ""}, {0x202E, ""}, {0x2060, ""}, {0x2064, ""}, {0x2066, ""}, {0x2069, ""},
        {0x206F, ""}, {0xFEFF, ""}, {0x061C, ""}, {0x180E, ""}, {0xE0001, ""}, {0xE0020, ""},
        {0xE007F, ""},
        // spaces that do not collapse
        {0x00A0, " ", true}, {0x1680, " ", true}, {0x2000, " ", true}, {0x2002, " ", true},
        {0x2007, " ", true}, {0x2009, " ", true}, {0x200A, " ", true}, {0x202F, " ", true},
        {0x205F, " ", true}, {0x3000, " ", true},
        {0x2028, " "}, {0x2029, " "}, {U' ', " "},
    });
    // clang-format on
}

TEST(AsciiText, ControlCharactersGiveNothingButTheWhiteSpaceStays)
{
    for (char32_t cp = 0; cp <= 0x9F; ++cp) {
        if (cp >= 0x20 && cp <= 0x7E)
            continue;
        SCOPED_TRACE(code_point_name(cp));
        const bool white = cp == '\t' || cp == '\n' || cp == '\f' || cp == '\r';
        EXPECT_EQ(ascii_text(cp).text, white ? std::string(1, static_cast<char>(cp)) : "");
        EXPECT_FALSE(ascii_text(cp).hard_blank);
    }
}

TEST(AsciiText, PrintableAsciiIsItself)
{
    for (char32_t cp = 0x20; cp <= 0x7E; ++cp) {
        SCOPED_TRACE(code_point_name(cp));
        EXPECT_EQ(ascii_text(cp).text, std::string(1, static_cast<char>(cp)));
        EXPECT_FALSE(ascii_text(cp).hard_blank);
    }
}

TEST(AsciiText, CombiningAccentsOnTheirOwnGiveNothing)
{
    // "e" followed by U+0301 reads as "e", as the precomposed letter does.
    // clang-format off
    check_texts({{0x0300, ""}, {0x0301, ""}, {0x0308, ""}, {0x0327, ""}, {0x0344, ""},
                 {0x20D2, ""}, {0xFE00, ""}, {0xFE0F, ""} /* emoji presentation selector */});
    // clang-format on
}

TEST(AsciiText, CharactersWithoutAnAsciiFormGiveAQuestionMark)
{
    // clang-format off
    check_texts({
        {0x1230, "?"} /* Ethiopic */, {0x07D2, "?"} /* NKo */, {0x0F40, "?"} /* Tibetan */,
        {0x1F600, "?"}, {0x1F1E6, "?"},
        {0x20DD, "?"} /* enclosing circle */, {0x2260, "?"},
        {0xFFFD, "?"}, {0xFFFE, "?"}, {0xFFFF, "?"}, {0xD800, "?"}, {0xDFFF, "?"},
        {0xE000, "?"}, {0xF8FF, "?"} /* private use */, {0x0378, "?"}, {0xE0080, "?"} /* unassigned */,
        {0x10FFFF, "?"}, {0x110000, "?"}, {0x7FFFFFFF, "?"}, {0xFFFFFFFF, "?"},
    });
    // clang-format on
}

// CLDR's transform to Latin of each script, then Latin-ASCII; capitals that
// become several letters as they are written before a small letter.
TEST(AsciiText, OtherScriptsGoThroughTheirTransformToLatin)
{
    // clang-format off
    check_texts({
        {0x0416, "Z"}, {0x0430, "a"}, {0x0429, "S"} /* Cyrillic */, {0x042A, "\""} /* hard sign */,
        {0x03A9, "O"}, {0x2126, "O"} /* ohm sign */, {0x0398, "Th"}, {0x03C8, "ps"} /* Greek */,
        {0x0540, "H"} /* Armenian */, {0x10E5, "k"} /* Georgian */, {0x05D0, "'"}, {0x05B8, "a"} /* Hebrew */,
        {0x0627, "a"}, {0x060C, ","} /* Arabic comma, shared */, {0x064E, "a"} /* fatha */,
        {0x0E01, "k"} /* Thai */, {0x0915, "ka"}, {0x0941, "u"} /* Devanagari vowel sign */,
        {0x094D, ""} /* virama */, {0x0967, "1"}, {0x0964, "."} /* danda */, {0x0995, "ka"} /* Bengali */,
        {0x0B95, "ka"} /* Tamil */, {0x0D15, "ka"} /* Malayalam */,
        {0xAC00, "ga"}, {0xD55C, "han"}, {0x3131, "g"} /* Hangul, its compatibility jamo */,
        {0x3042, "a"}, {0x304C, "ga"} /* Hiragana */, {0x30AB, "ka"}, {0xFF76, "ka"} /* halfwidth */,
        {0x30FC, ""} /* prolonged sound mark */,
        {0x4E2D, "zhong", false, true}, {0x3007, "ling", false, true} /* Han */,
    });
    // clang-format on
}

TEST(AsciiText, EveryCodePointGivesPrintableAsciiOrItsOwnWhiteSpace)
{
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        const AsciiText got = ascii_text(cp);
        bool ok = !got.hard_blank || got.text == " ";
        for (char ch : got.text) {
            const bool printable = ch >= 0x20 && ch <= 0x7E;
            // TAB, LF, FF and CR only as the text of themselves
            const bool own_white_space = got.text.size() == 1 && static_cast<char32_t>(ch) == cp &&
                                         (ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r');
            ok = ok && (printable || own_white_space);
        }
        if (!ok)
            ADD_FAILURE() << code_point_name(cp) << " gives \"" << got.text << "\"";
    }
}

struct ReferenceCase {
    std::string text;  // the bytes after '&'
    size_t size;       // of the name matched, 0 when none
    char32_t first = 0;
    char32_t second = 0;
};

void
check_references(const std::vector<ReferenceCase>& cases)
{
    for (const ReferenceCase& c : cases) {
        SCOPED_TRACE("&" + c.text);
        // Exactly the text's bytes on the heap, so a read past them is caught
        // by the sanitizer build.
        const std::vector<char> bytes(c.text.begin(), c.text.end());
        const NamedMatch got = match_named_reference(bytes.data(), bytes.size());
        EXPECT_EQ(got.size, c.size);
        EXPECT_EQ(static_cast<unsigned>(got.first), static_cast<unsigned>(c.first));
        EXPECT_EQ(static_cast<unsigned>(got.second), static_cast<unsigned>(c.second));
    }
}

TEST(NamedReference, NamesWithTheirSemicolon)
{
    // clang-format off
    check_references({
        {"amp;", 4, U'&'}, {"lt;", 3, U'<'}, {"gt;", 3, U'>'}, {"quot;", 5, U'"'},
        {"apos;", 5, U'\''}, {"nbsp;", 5, 0x00A0}, {"copy;", 5, U'©'}, {"eacute;", 7, U'é'},
        {"Eacute;", 7, U'É'}, {"mdash;", 6, 0x2014}, {"rsquo;", 6, 0x2019}, {"ldquo;", 6, 0x201C},
        {"hellip;", 7, 0x2026}, {"euro;", 5, 0x20AC}, {"Aring;", 6, U'Å'}, {"AMP;", 4, U'&'},
        {"notin;", 6, 0x2209}, {"Afr;", 4, 0x1D504} /* beyond 16 bits */,
        {"CounterClockwiseContourIntegral;", 32, 0x2233} /* the longest name */,
    });
    // clang-format on
}

TEST(NamedReference, NamesOfTwoCodePoints)
{
    // clang-format off
    check_references({
        {"fjlig;", 6, U'f', U'j'}, {"nvlt;", 5, U'<', 0x20D2}, {"NotEqualTilde;", 14, 0x2242, 0x0338},
        {"ThickSpace;", 11, 0x205F, 0x200A},
    });
    // clang-format on
}

TEST(NamedReference, LegacyNamesMatchWithoutTheirSemicolon)
{
    // clang-format off
    check_references({
        {"amp", 3, U'&'}, {"amp x", 3, U'&'}, {"ampx;", 3, U'&'}, {"AMP", 3, U'&'},
        {"lt", 2, U'<'}, {"LT", 2, U'<'}, {"gt", 2, U'>'}, {"quot", 4, U'"'},
        {"copy", 4, U'©'}, {"copy 1996", 4, U'©'}, {"nbsp", 4, 0x00A0}, {"eacute", 6, U'é'},
        {"not", 3, U'¬'}, {"notit;", 3, U'¬'}, {"notin", 3, U'¬'} /* "notin" needs its ';' */,
        {"yuml", 4, U'ÿ'}, {"shy", 3, 0x00AD},
    });
    // clang-format on
}

TEST(NamedReference, TheLongestNameWins)
{
    // clang-format off
    check_references({
        {"notin;x", 6, 0x2209}, {"notinva;", 8, 0x2209}, {"notinvb;", 8, 0x22F7},
        {"lt;;", 3, U'<'}, {"ltimes;", 7, 0x22C9}, {"ltime;", 2, U'<'}, {"amp;amp;", 4, U'&'},
        {"CounterClockwiseContourIntegral;;;;", 32, 0x2233},
    });
    // clang-format on
}

TEST(NamedReference, UnknownNamesMatchNothing)
{
    // clang-format off
    check_references({
        {"", 0}, {";", 0}, {" ", 0}, {"#169;", 0}, {"a", 0}, {"am", 0}, {"Amp;", 0},
        {"aMP;", 0}, {"mdash", 0} /* not a legacy name */, {"rsquo", 0}, {"xyz;", 0},
        {"zzzzzzzz;", 0}, {"AElix;", 0}, {"\x80\xFF", 0}, {std::string("am\0p;", 5), 0},
        {"CounterClockwiseContourIntegra", 0},
    });
    // clang-format on
}

TEST(NamedReference, OnlyTheGivenBytesAreRead)
{
    const std::string text = "notin;";
    EXPECT_EQ(match_named_reference(text.data(), 6).size, 6U);
    EXPECT_EQ(match_named_reference(text.data(), 5).size, 3U);
    EXPECT_EQ(match_named_reference(text.data(), 3).size, 3U);
    EXPECT_EQ(match_named_reference(text.data(), 2).size, 0U);
    EXPECT_EQ(match_named_reference(text.data(), 0).size, 0U);
}

}  // namespace

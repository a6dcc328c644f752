// The characters of the bytes 0x80 to 0x9F and of numeric character
// references, and their ASCII texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "ascii_tables.h"
#include "windows_1252.h"

namespace {

// Checks two mappings to characters, one from a Windows-1252 byte and one from the number in a
// character reference, and then the ASCII text that ascii_text gives for their results. The
// mappings agree on most of 0x80 to 0x9F but not on 0x81, which is U+FFFD as a byte and stays
// U+0081 as a reference. These two checks run at compile time, so both functions have to remain
// constexpr.
static_assert(windows_1252_char(0x80) == 0x20AC);
static_assert(numeric_reference_char(0) == kReplacementChar);

// Below 0x80 and from 0xA0 up a byte is its own code point. 81, 8D, 8F, 90 and 9D have no
// character and give U+FFFD.
TEST(Windows1252, BytesToCharacters)
{
    struct Case {
        unsigned char byte;
        char32_t cp;
    };
    // clang-format off
    const Case cases[] = {
        {0x00, 0x00},   {0x0A, 0x0A},   {0x41, 0x41},   {0x7F, 0x7F},   {0x80, 0x20AC},
        {0x81, 0xFFFD}, {0x82, 0x201A}, {0x85, 0x2026}, {0x8A, 0x0160}, {0x8C, 0x0152},
        {0x8D, 0xFFFD}, {0x8E, 0x017D}, {0x8F, 0xFFFD}, {0x90, 0xFFFD}, {0x91, 0x2018},
        {0x92, 0x2019}, {0x93, 0x201C}, {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013},
        {0x97, 0x2014}, {0x99, 0x2122}, {0x9C, 0x0153}, {0x9D, 0xFFFD}, {0x9E, 0x017E},
        {0x9F, 0x0178}, {0xA0, 0xA0},   {0xA9, 0xA9},   {0xE9, 0xE9},   {0xFF, 0xFF},
    };
    // clang-format on
    for (const Case& c : cases) {
        // As an int, since an unsigned char would be printed as a character.
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(static_cast<unsigned>(windows_1252_char(c.byte)), static_cast<unsigned>(c.cp));
    }
}

// The entry for a byte is at byte - 0x80, so the order of the 32 texts matters. "?" stands both
// for the five bytes without a character and for 86, 87 and 89, whose characters get no closer
// text.
TEST(Windows1252, TheTextsOfTheBytes0x80To0x9F)
{
    // clang-format off
    const std::string_view texts[32] = {
        "EUR", "?", ",", "f", ",,", "...", "?", "?", "^", "?", "S", "<", "OE", "?", "Z", "?",
        "?",   "'", "'", "\"", "\"", "*", "-", "-", "~", "(TM)", "s", ">", "oe", "?", "z", "Y",
    };
    // clang-format on
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte) {
        SCOPED_TRACE(byte);
        EXPECT_EQ(ascii_text(windows_1252_char(static_cast<unsigned char>(byte))).text, texts[byte - 0x80]);
    }
}

// U+FFFD comes for 0, for the surrogates D800 to DFFF and for all tested values above 10FFFF, up
// to the largest 32-bit one. Noncharacters such as FFFE are kept as they are.
TEST(NumericReference, HtmlsRulesAtTheEdges)
{
    struct Case {
        std::uint32_t value;
        char32_t cp;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0xFFFD},          {1, 1},               {0x09, 0x09},         {0x0D, 0x0D},
        {0x41, 0x41},         {0x7F, 0x7F},         {0x80, 0x20AC},       {0x81, 0x81},
        {0x8D, 0x8D},         {0x8F, 0x8F},         {0x90, 0x90},         {0x92, 0x2019},
        {0x9D, 0x9D},         {0x9F, 0x0178},       {0xA0, 0xA0},         {0xA9, 0xA9},
        {0x2014, 0x2014},     {0xD7FF, 0xD7FF},     {0xD800, 0xFFFD},     {0xDBFF, 0xFFFD},
        {0xDC00, 0xFFFD},     {0xDFFF, 0xFFFD},     {0xE000, 0xE000},     {0xFFFE, 0xFFFE},
        {0xFFFF, 0xFFFF},     {0x10000, 0x10000},   {0x10FFFF, 0x10FFFF}, {0x110000, 0xFFFD},
        {0x7FFFFFFF, 0xFFFD}, {0xFFFFFFFF, 0xFFFD},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(static_cast<unsigned>(numeric_reference_char(c.value)), static_cast<unsigned>(c.cp));
    }
}

TEST(NumericReference, TheTextsOfTypicalReferences)
{
    EXPECT_EQ(ascii_text(numeric_reference_char(8217)).text, "'");    // &#8217;
    EXPECT_EQ(ascii_text(numeric_reference_char(0x2014)).text, "-");  // &#x2014;
    EXPECT_EQ(ascii_text(numeric_reference_char(169)).text, "(C)");   // &#169;
    EXPECT_EQ(ascii_text(numeric_reference_char(0x92)).text, "'");    // &#146;, Windows-1252
    EXPECT_EQ(ascii_text(numeric_reference_char(0)).text, "?");
    EXPECT_EQ(ascii_text(numeric_reference_char(0xD800)).text, "?");
    EXPECT_EQ(ascii_text(numeric_reference_char(0x110000)).text, "?");
    // Empty, not "?": the reference keeps U+0081, while the byte 81 becomes U+FFFD and is shown as
    // "?".
    EXPECT_EQ(ascii_text(numeric_reference_char(0x81)).text, "");     // a C1 control
    // A no-break space is told by its flag, so that is what is checked here, not its text.
    EXPECT_TRUE(ascii_text(numeric_reference_char(160)).hard_blank);  // &#160;
}

}  // namespace

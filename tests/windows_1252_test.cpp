// The bytes 0x80 and above as a page's text, read as Windows-1252 both
// where the page names no encoding (the bytes that are not UTF-8) and where
// it names windows-1252, checked by the bytes written; and the characters
// of numeric character references.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "clean_cases.h"
#include "encoding/windows_1252.h"
#include "text/ascii_tables.h"

namespace {

const RunOptions kClean{.clean_mode = 1};

struct ByteCase {
    unsigned char byte;
    std::string_view text;  // what "a", the byte, "b" give between the a and the b
};

// Each byte between "a" and "b" on a page that names no encoding and on one
// that names windows-1252: both give the same text.
void
check_bytes(const std::vector<ByteCase>& byte_cases)
{
    std::vector<CleanCase> cases;
    for (const ByteCase& c : byte_cases) {
        std::string text = "a";
        text += static_cast<char>(c.byte);
        text += 'b';
        std::string expected = "a";
        expected.append(c.text).append("b\n");
        cases.push_back({text, kClean, expected});
        cases.push_back({"<meta charset=windows-1252>" + text, kClean, expected});
    }
    check_clean_cases(cases);
}

TEST(Windows1252, BytesWritten)
{
    // clang-format off
    check_bytes({
        {0x00, ""},    {0x0A, " "},   {0x41, "A"},    {0x7F, ""},      {0x80, "EUR"},
        {0x81, ""},    {0x82, ","},   {0x85, "..."},  {0x8A, "S"},     {0x8C, "OE"},
        {0x8D, ""},    {0x8E, "Z"},   {0x8F, ""},     {0x90, ""},      {0x91, "'"},
        {0x92, "'"},   {0x93, "\""},  {0x94, "\""},   {0x95, "*"},     {0x96, "-"},
        {0x97, "-"},   {0x99, "(TM)"}, {0x9C, "oe"},  {0x9D, ""},      {0x9E, "z"},
        {0x9F, "Y"},   {0xA0, " "},   {0xA9, "(C)"},  {0xE9, "e"},     {0xFF, "y"},
    });
    // clang-format on
}

TEST(Windows1252, TheTextsOfTheBytes0x80To0x9F)
{
    // The five bytes the code page leaves undefined, 0x81, 0x8D, 0x8F, 0x90
    // and 0x9D, are C1 control characters, which give nothing.
    // clang-format off
    const std::string_view texts[32] = {
        "EUR", "", ",", "f", ",,", "...", "?", "?", "^", "?", "S", "<", "OE", "", "Z", "",
        "",    "'", "'", "\"", "\"", "*", "-", "-", "~", "(TM)", "s", ">", "oe", "", "z", "Y",
    };
    // clang-format on
    std::vector<ByteCase> cases;
    for (unsigned byte = 0x80; byte <= 0x9F; ++byte)
        cases.push_back({static_cast<unsigned char>(byte), texts[byte - 0x80]});
    check_bytes(cases);
}

TEST(Windows1252, EveryByteIsTheIndexs)
{
    // The text path skips the look-up from 0xA0 up, where the index gives
    // each byte its own value.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(byte);
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_EQ(static_cast<unsigned>(windows_1252_char(b)),
                  static_cast<unsigned>(single_byte_char(Encoding::windows_1252, b)));
    }
}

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
        if (c.value >= 0x80 && c.value <= 0x9F) {
            // The byte of that value is the same character.
            EXPECT_EQ(static_cast<unsigned>(windows_1252_char(static_cast<unsigned char>(c.value))),
                      static_cast<unsigned>(c.cp));
        }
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

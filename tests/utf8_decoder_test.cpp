// The UTF-8 decoder: valid sequences, every kind of invalid one read as
// Windows-1252 characters, sequences cut at the end and fed a byte at a
// time, the caller's ASCII fast path, and random bytes against a decoder
// written the other way round (whole sequences checked at once).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "encoding/utf8_decoder.h"

namespace {

using Chars = std::vector<char32_t>;

// Every byte through the decoder.
Chars
decode_all(const std::string& bytes)
{
    // One decoder serves the whole input, because a sequence's earlier bytes are held in it
    // between calls.
    Utf8Decoder decoder;
    Chars chars;
    char32_t out[kUtf8MostChars];
    for (char byte : bytes) {
        // Each call writes from out[0] again and only the first count entries are its own, so they
        // are copied before the next byte goes in.
        const size_t count = decode_utf8_byte(decoder, static_cast<unsigned char>(byte), out);
        chars.insert(chars.end(), out, out + count);
    }
    // Input may stop inside a sequence. For E2 82 both calls above give nothing, and only this one
    // yields U+00E2 and U+201A.
    const size_t count = finish_utf8(decoder, out);
    chars.insert(chars.end(), out, out + count);
    return chars;
}

// As the tokenizer reads: ASCII itself while nothing is held.
Chars
decode_as_caller(const std::string& bytes)
{
    Utf8Decoder decoder;
    Chars chars;
    char32_t out[kUtf8MostChars];
    for (char ch : bytes) {
        // Where char is signed, 0xC3 would be negative and pass the test for ASCII below without
        // this cast.
        const auto byte = static_cast<unsigned char>(ch);
        // ASCII may bypass the decoder only while it holds nothing. In C3 41 the held C3 has to
        // come out before the A; without the second condition the A would be stored first.
        if (byte < 0x80 && !utf8_holding(decoder)) {
            chars.push_back(byte);
            continue;
        }
        const size_t count = decode_utf8_byte(decoder, byte, out);
        chars.insert(chars.end(), out, out + count);
    }
    const size_t count = finish_utf8(decoder, out);
    chars.insert(chars.end(), out, out + count);
    return chars;
}

// As the clean layout reads: whole sequences at once where the buffer
// holds one and nothing is held, the decoder otherwise.
Chars
decode_by_sequences(const std::string& bytes)
{
    Utf8Decoder decoder;
    Chars chars;
    char32_t out[kUtf8MostChars];
    const auto* text = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = text + bytes.size();
    while (text < end) {
        char32_t cp = 0;
        // While bytes are held, a complete sequence must still go through the decoder, or its
        // character would overtake them. For F0 9F C3 A9, once the decoder has F0 the remaining
        // bytes go in singly until it lets go.
        size_t taken = utf8_holding(decoder) ? 0 : whole_utf8_sequence(text, end, cp);
        if (taken > 0) {
            chars.push_back(cp);
            text += taken;
            continue;
        }
        // Only one byte is passed on, so the whole-sequence path is tried again as soon as the
        // decoder holds nothing.
        const size_t count = decode_utf8_byte(decoder, *text++, out);
        chars.insert(chars.end(), out, out + count);
    }
    const size_t count = finish_utf8(decoder, out);
    chars.insert(chars.end(), out, out + count);
    return chars;
}

// Widens raw input bytes so that hex() can print them in traces and failures. The cast keeps E9 as
// U+00E9 instead of sign-extending it where char is signed.
Chars
bytes_of(const std::string& bytes)
{
    Chars chars;
    for (char byte : bytes)
        chars.push_back(static_cast<unsigned char>(byte));
    return chars;
}

// Results are compared in this form so that a failure shows readable code points. Four digits are
// a minimum, so U+1F600 prints with five, and no characters give an empty string.
std::string
hex(const Chars& chars)
{
    std::string text;
    for (char32_t ch : chars) {
        // The longest piece is a space, "U+", eight hex digits and the terminator, 12 bytes in
        // all, so any char32_t fits.
        char name[16];
        std::snprintf(name, sizeof name, "%sU+%04X", text.empty() ? "" : " ", static_cast<unsigned>(ch));
        text += name;
    }
    return text;
}

// The input is a std::string, so it can contain a zero byte, but then the length must be given, as
// a plain literal would end there.
struct Case {
    std::string bytes;
    Chars chars;
};

// Runs each input through the bytewise and the ASCII fast path, with the input's bytes in the
// trace. The whole-sequence path is compared only in the random test.
void
check_cases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(hex(bytes_of(c.bytes)));
        EXPECT_EQ(hex(decode_all(c.bytes)), hex(c.chars));
        EXPECT_EQ(hex(decode_as_caller(c.bytes)), hex(c.chars));
    }
}

// Most inputs sit at the edges of the length classes and of the surrogate gap: U+07FF and U+0800,
// U+D7FF and U+E000, U+FFFF and U+10000, and the last code point, U+10FFFF.
TEST(Utf8Decoder, ValidSequences)
{
    check_cases({
        {"", {}},
        {"A", {U'A'}},
        {"\xC3\xA9", {0xE9}},
        {"\xC2\x80", {0x80}},
        {"\xDF\xBF", {0x7FF}},
        {"\xE0\xA0\x80", {0x800}},
        {"\xE2\x80\x94", {0x2014}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xED\x9F\xBF", {0xD7FF}},
        {"\xEE\x80\x80", {0xE000}},
        {"\xEF\xBF\xBD", {0xFFFD}},
        {"\xEF\xBF\xBF", {0xFFFF}},
        {"\xF0\x90\x80\x80", {0x10000}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"caf\xC3\xA9 \xE2\x80\x99s", {U'c', U'a', U'f', 0xE9, U' ', 0x2019, U's'}},
    });
}

// A rejected form is not replaced as a unit: each of its bytes becomes a character. ED A0 80 would
// be the surrogate U+D800, so it gives U+00ED, U+00A0 and, for byte 80, U+20AC.
TEST(Utf8Decoder, OverlongSurrogateAndTooLargeFormsAreWindows1252Bytes)
{
    check_cases({
        {"\xC0\x80", {0xC0, 0x20AC}},
        {"\xC1\xBF", {0xC1, 0xBF}},
        {"\xE0\x80\x80", {0xE0, 0x20AC, 0x20AC}},
        {"\xE0\x9F\xBF", {0xE0, 0x178, 0xBF}},
        {"\xED\xA0\x80", {0xED, 0xA0, 0x20AC}},
        {"\xED\xBF\xBF", {0xED, 0xBF, 0xBF}},
        {"\xF0\x80\x80\x80", {0xF0, 0x20AC, 0x20AC, 0x20AC}},
        {"\xF0\x8F\xBF\xBF", {0xF0, 0x8F, 0xBF, 0xBF}},
        {"\xF4\x90\x80\x80", {0xF4, 0x90, 0x20AC, 0x20AC}},
        {"\xF5\x80\x80\x80", {0xF5, 0x20AC, 0x20AC, 0x20AC}},
        {"\xF8\x88\x80\x80\x80", {0xF8, 0x2C6, 0x20AC, 0x20AC, 0x20AC}},
        {"\xFE\xFF", {0xFE, 0xFF}},
    });
}

TEST(Utf8Decoder, LoneContinuationBytesAreWindows1252Characters)
{
    check_cases({
        {"\x80", {0x20AC}},
        {"\x81", {0x81}},
        {"\x92", {0x2019}},
        {"\x9F", {0x178}},
        {"\xA0", {0xA0}},
        {"\xBF", {0xBF}},
        {"\x93hi\x94", {0x201C, U'h', U'i', 0x201D}},
        {"\xC3\xA9\xA9", {0xE9, 0xA9}},
    });
}

// The byte that breaks a sequence is not lost with it. In E2 82 E2 82 AC the second E2 releases
// the first two bytes as U+00E2 U+201A and begins the sequence that ends as U+20AC. Literals such
// as "\xC3" "A" are split because a hex escape would otherwise take the A as another digit.
TEST(Utf8Decoder, ASequenceBrokenOffGivesItsBytesAndTheNextByteStartsAfresh)
{
    // clang-format off
    check_cases({
        {"\xC3" "A", {0xC3, U'A'}},
        {"\xE2\x82" "A", {0xE2, 0x201A, U'A'}},
        {"\xF0\x9F\x98" "A", {0xF0, 0x178, 0x2DC, U'A'}},
        {"\xC3\xC3\xA9", {0xC3, 0xE9}},
        {"\xE2\x82\xE2\x82\xAC", {0xE2, 0x201A, 0x20AC}},
        {"\xF0\x9F\xF0\x9F\x98\x80", {0xF0, 0x178, 0x1F600}},
        {"\xE0\x80\xC3\xA9", {0xE0, 0x20AC, 0xE9}},
        // Latin-1 text
        {"caf\xE9 na\xEFve", {U'c', U'a', U'f', 0xE9, U' ', U'n', U'a', 0xEF, U'v', U'e'}},
        {"\xE9t\xE9", {0xE9, U't', 0xE9}},
        {std::string("\xC3\x00", 2), {0xC3, 0}},
    });
    // clang-format on
}

TEST(Utf8Decoder, ASequenceCutAtTheEndGivesItsBytes)
{
    check_cases({
        {"\xC3", {0xC3}},
        {"\xE2\x82", {0xE2, 0x201A}},
        {"\xF0\x9F\x98", {0xF0, 0x178, 0x2DC}},
        {"x\xF4", {U'x', 0xF4}},
    });
    // Finishing gives nothing both on a fresh decoder and after a completed sequence, so a
    // character already given is not given again.
    Utf8Decoder decoder;
    char32_t out[kUtf8MostChars];
    EXPECT_EQ(finish_utf8(decoder, out), 0U);
    EXPECT_EQ(decode_utf8_byte(decoder, 0xC3, out), 0U);
    EXPECT_EQ(decode_utf8_byte(decoder, 0xA9, out), 1U);
    EXPECT_EQ(finish_utf8(decoder, out), 0U);
}

TEST(Utf8Decoder, ASequenceFedOneByteAtATimeAcrossBufferEnds)
{
    Utf8Decoder decoder;
    char32_t out[kUtf8MostChars];
    EXPECT_FALSE(utf8_holding(decoder));
    EXPECT_EQ(decode_utf8_byte(decoder, 0xF0, out), 0U);
    EXPECT_TRUE(utf8_holding(decoder));
    EXPECT_EQ(decode_utf8_byte(decoder, 0x9F, out), 0U);
    EXPECT_EQ(decode_utf8_byte(decoder, 0x98, out), 0U);
    EXPECT_TRUE(utf8_holding(decoder));
    // The count is asserted, not just expected, because out[0] has no value to read unless a
    // character was written.
    ASSERT_EQ(decode_utf8_byte(decoder, 0x80, out), 1U);
    EXPECT_EQ(out[0], char32_t{0x1F600});
    EXPECT_FALSE(utf8_holding(decoder));
    // Three bytes held and then broken off: the most one byte gives.
    decode_utf8_byte(decoder, 0xF0, out);
    decode_utf8_byte(decoder, 0x9F, out);
    decode_utf8_byte(decoder, 0x98, out);
    ASSERT_EQ(decode_utf8_byte(decoder, 0xFF, out), kUtf8MostChars);
    EXPECT_EQ(hex(Chars(out, out + kUtf8MostChars)), "U+00F0 U+0178 U+02DC U+00FF");
    EXPECT_FALSE(utf8_holding(decoder));
}

// Encodes by shifts, so the expected bytes do not come from the project's own encoder. U+20AC
// gives E2 (top 4 bits, 2), 82 (next 6, 02) and AC (last 6, 2C). Surrogates are not refused here;
// the caller skips them.
std::string
utf8_of(char32_t cp)
{
    std::string bytes;
    if (cp < 0x80) {
        bytes += static_cast<char>(cp);
    } else if (cp < 0x800) {
        bytes += static_cast<char>(0xC0 | (cp >> 6));
        bytes += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        bytes += static_cast<char>(0xE0 | (cp >> 12));
        bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (cp >> 18));
        bytes += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return bytes;
}

TEST(Utf8Decoder, EveryCodePointButTheSurrogatesDecodesToItself)
{
    // The decoder is shared by all code points, so state left over from one would spoil the next.
    Utf8Decoder decoder;
    char32_t out[kUtf8MostChars];
    for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) {
        // Jumps over the 2048 surrogates, which have no valid UTF-8 form.
        if (cp == 0xD800)
            cp = 0xE000;
        size_t count = 0;
        for (char byte : utf8_of(cp))
            count = decode_utf8_byte(decoder, static_cast<unsigned char>(byte), out);
        // Here count is what the last byte alone gave: it must complete exactly one character and
        // leave nothing held.
        if (count != 1 || out[0] != cp || utf8_holding(decoder))
            ADD_FAILURE() << hex({cp}) << " decodes wrong";
    }
}

// The length of the valid sequence at bytes[i], 0 when none starts there
// (the well-formed byte sequences of the Unicode Standard, Table 3-7).
size_t
valid_sequence_length(const std::string& bytes, size_t i)
{
    struct Row {
        unsigned char lead_low, lead_high, second_low, second_high;
        size_t length;
    };
    // Narrowed second-byte ranges shut out the forms a lead byte alone can't: E0 9F BF would be an
    // overlong U+07FF, ED A0 80 a surrogate, F0 8F BF BF an overlong U+FFFF and F4 90 80 80 would
    // be U+110000. Leads 80 to C1 and F5 to FF match no row.
    static const Row kRows[] = {
        {0x00, 0x7F, 0, 0, 1},       {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3},
        {0xE1, 0xEC, 0x80, 0xBF, 3}, {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3},
        {0xF0, 0xF0, 0x90, 0xBF, 4}, {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    for (const Row& row : kRows) {
        if (at(i) < row.lead_low || at(i) > row.lead_high)
            continue;
        // Must come before the later bytes are read. Returning is enough, since the lead ranges do
        // not overlap and no other row could match.
        if (i + row.length > bytes.size())
            return 0;
        // The one-byte row has no second byte; without the length test, the B in "AB" would be
        // held against the range 0 to 0 and the A rejected.
        if (row.length > 1 && (at(i + 1) < row.second_low || at(i + 1) > row.second_high))
            return 0;
        for (size_t k = 2; k < row.length; ++k) {
            if (at(i + k) < 0x80 || at(i + k) > 0xBF)
                return 0;
        }
        return row.length;
    }
    return 0;
}

// The reference for the random test. It keeps no state: an invalid position gives one Windows-1252
// character and the check restarts at the very next byte, which is what the decoder must match
// after releasing held bytes.
Chars
decode_whole(const std::string& bytes)
{
    Chars chars;
    for (size_t i = 0; i < bytes.size();) {
        const size_t length = valid_sequence_length(bytes, i);
        if (length == 0) {
            chars.push_back(windows_1252_char(static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        const auto at = [&](size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[k])); };
        // The mask drops the length bits of the lead: 1F for two bytes, 0F for three, 07 for four.
        // E2 82 AC starts as 2, then becomes 82 and 20AC as six bits are added per byte.
        char32_t cp = length == 1 ? at(i) : at(i) & (0x7F >> length);
        for (size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (at(i + k) & 0x3F);
        chars.push_back(cp);
        i += length;
    }
    return chars;
}

TEST(Utf8Decoder, RandomBytesDecodeAsWholeSequencesCheckedAtOnce)
{
    // Bytes where the decisions are: ASCII, the continuation ranges' ends,
    // every lead byte class.
    const unsigned char kBytes[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                    0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF3, 0xF4, 0xF5, 0xFF};
    // The constant seed repeats the same inputs on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 random(17);
    std::uniform_int_distribution<size_t> pick(0, std::size(kBytes) - 1);
    // Length 0 tests empty input, and 12 leaves room for several sequences, broken or whole, in a
    // row.
    std::uniform_int_distribution<size_t> length(0, 12);
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        for (size_t n = length(random); n > 0; --n)
            bytes += static_cast<char>(kBytes[pick(random)]);
        const std::string expected = hex(decode_whole(bytes));
        if (hex(decode_all(bytes)) != expected || hex(decode_as_caller(bytes)) != expected ||
            hex(decode_by_sequences(bytes)) != expected) {
            ADD_FAILURE() << "bytes " << hex(bytes_of(bytes)) << ": " << hex(decode_all(bytes)) << ", expected "
                          << expected;
            // One failure is enough to report; going on could print thousands of similar ones.
            break;
        }
    }
}

}  // namespace

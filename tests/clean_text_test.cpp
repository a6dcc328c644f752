// The clean mode's text through the conversion call: character references
// as HTML reads them, UTF-8 and the Windows-1252 bytes that are not UTF-8,
// and each character as its ASCII text.  Every case is checked byte for
// byte with its input cut into buffers of several sizes, so that every
// reference and every UTF-8 sequence meets a buffer's end somewhere.  The
// same inputs, and random bytes, then show that the clean mode writes
// nothing but ASCII.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "clean_cases.h"
#include "clean_properties.h"

using namespace std::string_literals;

namespace {

const RunOptions kClean{.clean_mode = 1};
const RunOptions kCleanUrls{.keep_urls = 1, .clean_mode = 1};

const std::vector<CleanCase>&
named_reference_cases()
{
    // clang-format off
    static const std::vector<CleanCase> cases = {
        // with and without their ';'
        {"a&amp;b", kClean, "a&b\n"},
        {"a&amp b", kClean, "a& b\n"},
        {"&copy; &copy", kClean, "(C) (C)\n"},
        {"&lt;b&gt; &lt b &gt", kClean, "<b> < b >\n"},
        // the longest name of the list wins; what follows it is text
        {"&not; &not x", kClean, "? ? x\n"},
        {"&notin; &notin x", kClean, "? ?in x\n"},
        {"&notit;", kClean, "?it;\n"},
        // at the end of the file
        {"x&amp", kClean, "x&\n"},
        {"x&am", kClean, "x&am\n"},
        {"x&", kClean, "x&\n"},
        {"x&foo", kClean, "x&foo\n"},
        // followed by letters, digits or more references
        {"&ampx", kClean, "&x\n"},
        {"&copyright", kClean, "(C)right\n"},
        {"&amp2", kClean, "&2\n"},
        {"&amp;amp;", kClean, "&amp;\n"},
        {"&ampamp;", kClean, "&amp;\n"},
        {"&&amp;&", kClean, "&&&\n"},
        // names that are not on the list stay as they are written
        {"&foo; &foo &;", kClean, "&foo; &foo &;\n"},
        {"a & b &1; &-x", kClean, "a & b &1; &-x\n"},
        {"&" + std::string(40, 'q') + ";", kClean, "&" + std::string(40, 'q') + ";\n"},
        {"&amp" + std::string(40, 'q'), kClean, "&" + std::string(40, 'q') + "\n"},
        // the longest name of the list
        {"a&CounterClockwiseContourIntegral;b", kClean, "a?b\n"},
        // names of two code points
        {"&fjlig;ord", kClean, "fjord\n"},
        {"a&ThickSpace;b", kClean, "a  b\n"},
        {"&nvlt; &bne;", kClean, "< =\n"},
        // letter case counts: AMP and COPY are names of the list, Amp and
        // Copy are not
        {"&AMP; &AMP &COPY;", kClean, "& & (C)\n"},
        {"&Amp; &Copy;", kClean, "&Amp; &Copy;\n"},
        {"&Aring; &aring;", kClean, "A a\n"},
        // in RCDATA references are read
        {"<title>a&amp;b &copy &ampx</title>t", kClean, "a&b (C) &x\n\nt\n"},
        {"<textarea>&lt;b&gt; &amp</textarea>", kClean, "<b> &\n"},
        {"<textarea>x&am", kClean, "x&am\n"},
        // in raw text and plain text never
        {"<xmp>&amp; &copy;</xmp>", kClean, "&amp; &copy;\n"},
        {"<plaintext>&amp;", kClean, "&amp;\n"},
        {"a<style>&amp;</style>b<script>&amp;</script>c", kClean, "abc\n"},
        // a reference in dropped content is dropped with it
        {"a<template>&amp;</template>b", kClean, "ab\n"},
        {"<noscript>&amp;</noscript>", kClean, "&\n"},
        // in attribute values: a name without its ';' followed by '=' or a
        // letter or digit is no reference there
        {"<img alt=\"a&amp;b\">", kClean, "[a&b]\n"},
        {"<img alt='&copy=1 &copy; &copyx &copy'>", kClean, "[&copy=1 (C) &copyx (C)]\n"},
        {"<img alt=\"&ltx &lt. &lt;x\">", kClean, "[&ltx <. <x]\n"},
        {"<img alt=&amp>", kClean, "[&]\n"},
        {"<img alt=a&ampb>", kClean, "[a&ampb]\n"},
        {"<img alt=\"&foo; &#65;&#x42;\">", kClean, "[&foo; AB]\n"},
        {"<img alt=\"caf&eacute;\">", kClean, "[cafe]\n"},
        {"<img alt=\"&amp" + std::string(40, 'q') + "\">", kClean, "[&amp" + std::string(40, 'q') + "]\n"},
        {"<a href=\"http://x.org/?a=1&copy=2&amp;b=3\">T</a>", kCleanUrls, "T <http://x.org/?a=1&copy=2&b=3>\n"},
        {"<a href=\"http://x.org/&copy;\">T</a>", kCleanUrls, "T <http://x.org/%C2%A9>\n"},
        {"<a href=http://x.org/&amp>T</a>", kCleanUrls, "T <http://x.org/&>\n"},
    };
    // clang-format on
    return cases;
}

const std::vector<CleanCase>&
numeric_reference_cases()
{
    // clang-format off
    static const std::vector<CleanCase> cases = {
        {"&#65;&#x42;&#X43;&#x0000044;&#00069;", kClean, "ABCDE\n"},
        {"&#65 &#65x &#x41g", kClean, "A Ax Ag\n"},
        {"&#8217; &#x2014; &#x201C;", kClean, "' - \"\n"},
        {"&#38;amp;", kClean, "&amp;\n"},
        // HTML's edge values: 0, the surrogates and values past U+10FFFF
        // are U+FFFD; 0x80 to 0x9F are Windows-1252 characters where it has
        // one, and a C1 control character otherwise
        {"a&#0;b", kClean, "a?b\n"},
        {"&#x80; &#128;", kClean, "EUR EUR\n"},
        {"a&#x81;b&#x9D;c", kClean, "abc\n"},
        {"&#x9F; &#x8C;", kClean, "Y OE\n"},
        {"&#xD800; &#xDFFF; &#55296;", kClean, "? ? ?\n"},
        {"&#x10FFFF; &#x110000; &#1114112;", kClean, "? ? ?\n"},
        {"&#99999999999999999999; &#xFFFFFFFFFFFFFFFFFFFF;", kClean, "? ?\n"},
        // no digits: the text stays as it is written
        {"&#; &#x; &#X; &#xZ &#a", kClean, "&#; &#x; &#X; &#xZ &#a\n"},
        // at the end of the file
        {"x&#", kClean, "x&#\n"},
        {"x&#x", kClean, "x&#x\n"},
        {"x&#X", kClean, "x&#X\n"},
        {"x&#65", kClean, "xA\n"},
        {"x&#12", kClean, "x\n"},
        {"x&#x4", kClean, "x\n"},
        // white space and control characters by reference
        {"a&#9;b&#10;c&#12;d&#13;e&#32;f", kClean, "a b c d e f\n"},
        {"a&#1;b&#x7F;c&#11;d", kClean, "abcd\n"},
        {"<pre>a&#9;b&#10;c</pre>", kClean, "a\tb\nc\n"},
    };
    // clang-format on
    return cases;
}

const std::vector<CleanCase>&
utf8_cases()
{
    // clang-format off
    static const std::vector<CleanCase> cases = {
        // valid sequences of 2, 3 and 4 bytes
        {"caf\xC3\xA9 \xC3\x85ngstr\xC3\xB6m", kClean, "cafe Angstrom\n"},
        {"e\xCC\x81t\xC3\xA9", kClean, "ete\n"},
        {"a\xE2\x80\x94" "b \xE2\x80\x9Cq\xE2\x80\x9D", kClean, "a-b \"q\"\n"},
        {"smile \xF0\x9F\x98\x80!", kClean, "smile ?!\n"},
        {"x\xC2\xA0y", kClean, "x y\n"},
        // bytes that are not UTF-8 are Windows-1252 characters: an overlong
        // form, a surrogate, a value past U+10FFFF
        {"\xC0\x80", kClean, "AEUR\n"},
        {"\xE0\x80\x80", kClean, "aEUREUR\n"},
        {"x\xED\xA0\x80y", kClean, "xi EURy\n"},
        {"\xF4\x90\x80\x80", kClean, "oEUREUR\n"},
        // lone continuation bytes
        {"a\x80" "b\xA9" "c\xBF", kClean, "aEURb(C)c?\n"},
        // a lead byte followed by ASCII, a reference or a tag: the sequence
        // is broken off and the next byte starts afresh
        {"\xC3x \xE2\x80x", kClean, "Ax aEURx\n"},
        {"\xC3&amp;\xA9", kClean, "A&(C)\n"},
        {"\xC3<b>\xA9", kClean, "A(C)\n"},
        {"\xC3<!-- c -->\xA9", kClean, "A(C)\n"},
        {"\xC3<?x>\xA9", kClean, "A(C)\n"},
        {"\xC3</>\xA9", kClean, "A(C)\n"},
        {"\xC3<template>x</template>\xA9", kClean, "A(C)\n"},
        {"\xC3<svg><title>x</title></svg>\xA9", kClean, "A(C)\n"},
        {"\xC3<script>x</script>\xA9", kClean, "A(C)\n"},
        {"<xmp>\xC3</xmp>\xA9", kClean, "A\n\n(C)\n"},
        // a sequence cut at the end of the file
        {"x\xC3", kClean, "xA\n"},
        {"a\xE2\x80", kClean, "aaEUR\n"},
        {"\xF0\x9F\x98", kClean, "dY~\n"},
        // in attribute values and the title
        {"<img alt=\"caf\xC3\xA9 \xE2\x80\x94 \xE9t\xE9\">", kClean, "[cafe - ete]\n"},
        {"<title>\xC3\x85 \xC3</title>x", kClean, "A A\n\nx\n"},
    };
    // clang-format on
    return cases;
}

const std::vector<CleanCase>&
windows_1252_cases()
{
    // clang-format off
    static const std::vector<CleanCase> cases = {
        {"<p>caf\xE9 na\xEFve \x93quoted\x94 \x80 5, \x81!</p>", kClean, "cafe naive \"quoted\" EUR 5, !\n"},
        {"\x85 \x96 \x99 \x8C\x9C \x8A\x9E", kClean, "... - (TM) OEoe Sz\n"},
        {"\xE9", kClean, "e\n"},
        {"\xC9t\xE9 \xE0 \xFF", kClean, "Ete a y\n"},
    };
    // clang-format on
    return cases;
}

const std::vector<CleanCase>&
override_cases()
{
    // clang-format off
    static const std::vector<CleanCase> cases = {
        // soft hyphen and zero-width characters: nothing inside a word
        {"co&shy;op co\xC2\xADop", kClean, "coop coop\n"},
        {"a&#x200B;b a\xE2\x80\x8B" "b a&zwj;b", kClean, "ab ab ab\n"},
        // no-break spaces: blanks that do not collapse
        {"a&nbsp;&nbsp;b", kClean, "a  b\n"},
        {"a \xC2\xA0\xC2\xA0 b", kClean, "a    b\n"},
        {"<p>&nbsp;&nbsp;x</p>", kClean, "x\n"},
        // the pilcrow, a permalink mark in pages: nothing
        {"<h2>Title<a href=#t>&para;</a></h2>x \xC2\xB6", kClean, "Title\n\nx\n"},
        // symbols of the list
        {"&euro;5 &trade; &larr; &rarr; &hellip;", kClean, "EUR5 (TM) <- -> ...\n"},
        {"\xE2\x82\xAC \xE2\x84\xA2 \xE2\x86\x90 \xE2\x86\x92 \xE2\x80\xA6", kClean, "EUR (TM) <- -> ...\n"},
        {"&bull; &middot;", kClean, "* .\n"},
        // control characters give nothing; TAB, LF, FF and CR stay white
        // space
        {"a\x01" "b\x7F" "c\x1B" "d\x0B" "e", kClean, "abcde\n"},
        {"a\tb\nc\fd\re", kClean, "a b c d e\n"},
        {"<pre>a\tb\nc</pre>", kClean, "a\tb\nc\n"},
    };
    // clang-format on
    return cases;
}

// One line per script that CLDR transforms to Latin, each character on its
// own (an Indic consonant keeps its vowel "a", a Thai vowel stays where it
// is written); a Han syllable is set off from the word before it.
const std::vector<CleanCase>&
script_page_cases()
{
    // clang-format off
    static const std::vector<CleanCase> cases = {
        {"<p>\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440! \u0429\u0443\u043A\u0430 \u0438 \u0451\u0436.</p>",
         kClean, "Privet, mir! Suka i ez.\n"},
        {"<p>\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC: \u0398\u03B5\u03C3\u03C3\u03B1\u03BB\u03BF\u03BD\u03AF\u03BA\u03B7, \u03C8\u03C5\u03C7\u03AE.</p>",
         kClean, "Ellenika: Thessalonike, psyche.\n"},
        {"<p>\u0532\u0561\u0580\u0565\u0582 \u0540\u0561\u0575\u0561\u057D\u057F\u0561\u0576</p>", kClean, "Barew Hayastan\n"},
        {"<p>\u10D2\u10D0\u10DB\u10D0\u10E0\u10EF\u10DD\u10D1\u10D0</p>", kClean, "gamarjoba\n"},
        {"<p>\u05E9\u05DC\u05D5\u05DD \u05D9\u05E9\u05E8\u05D0\u05DC</p>", kClean, "slwm ysr'l\n"},
        {"<p>\u0633\u0644\u0627\u0645\u060C \u0643\u062A\u0627\u0628</p>", kClean, "slam, ktab\n"},
        {"<p>\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35</p>", kClean, "swasdi\n"},
        {"<p>\u0928\u092E\u0938\u094D\u0924\u0947 \u0967\u0968\u0969\u0964</p>", kClean, "namasatae 123.\n"},
        {"<p>\u09AC\u09BE\u0982\u09B2\u09BE</p>", kClean, "baamlaa\n"},
        {"<p>\u0A2A\u0A70\u0A1C\u0A3E\u0A2C\u0A40</p>", kClean, "pajaabai\n"},
        {"<p>\u0A97\u0AC1\u0A9C\u0AB0\u0ABE\u0AA4\u0AC0</p>", kClean, "gaujaraatai\n"},
        {"<p>\u0B13\u0B21\u0B3C\u0B3F\u0B06</p>", kClean, "odaia\n"},
        {"<p>\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD</p>", kClean, "tamaila\n"},
        {"<p>\u0C24\u0C46\u0C32\u0C41\u0C17\u0C41</p>", kClean, "taelaugau\n"},
        {"<p>\u0C95\u0CA8\u0CCD\u0CA8\u0CA1</p>", kClean, "kananada\n"},
        {"<p>\u0D2E\u0D32\u0D2F\u0D3E\u0D33\u0D02</p>", kClean, "malayaalam\n"},
        {"<p>\uD55C\uAD6D\uC5B4 \uC11C\uC6B8</p>", kClean, "hangugeo seoul\n"},
        {"<p>\u3072\u3089\u304C\u306A</p>", kClean, "hiragana\n"},
        {"<p>\u30AB\u30BF\u30AB\u30CA \u30E9\u30FC\u30E1\u30F3</p>", kClean, "katakana ramen\n"},
        {"<p>\u65E5\u672C\u8A9E \u4E2D\u6587,\u597D</p>", kClean, "ri ben yu zhong wen, hao\n"},
        // the blank before a Han syllable collapses with white space, and
        // no line begins with it; preformatted text keeps its columns
        {"<p>\u6F22\u5B57abc \u5317 \u4EAC</p><p>\u4E2D</p><pre>\u4E2D\u6587</pre>", kClean,
         "han ziabc bei jing\n\nzhong\n\nzhongwen\n"},
        {"<p>a&nbsp;\u4E2D b &nbsp;&#x4E2D;&#25991;</p><table><tr><td>\u4E2D<td>x\u4E2D</table>", kClean,
         "a zhong b  zhong wen\n\nzhong;x zhong\n"},
        // scripts without a transform to Latin, and emoji
        {"<p>\u1230\u120B\u121D \U0001F600</p>", kClean, "??? ?\n"},
    };
    // clang-format on
    return cases;
}

TEST(CleanText, NamedReferences)
{
    check_clean_cases(named_reference_cases());
}

TEST(CleanText, NumericReferences)
{
    check_clean_cases(numeric_reference_cases());
}

TEST(CleanText, Utf8)
{
    check_clean_cases(utf8_cases());
}

TEST(CleanText, Windows1252Bytes)
{
    check_clean_cases(windows_1252_cases());
}

TEST(CleanText, OverrideListAndControlCharacters)
{
    check_clean_cases(override_cases());
}

TEST(CleanText, PagesInOtherScriptsAreWrittenInLatinLetters)
{
    check_clean_cases(script_page_cases());
}

// The inputs of the property below: the cases above, each alone and all of
// them in one page, and random bytes from a fixed seed, some of them
// sprinkled with markup.
std::vector<std::string>
property_inputs()
{
    std::vector<std::string> inputs;
    std::string all;
    for (const auto* table : {&named_reference_cases(), &numeric_reference_cases(), &utf8_cases(),
                              &windows_1252_cases(), &override_cases(), &script_page_cases()}) {
        for (const CleanCase& c : *table) {
            inputs.push_back(c.input);
            all += c.input;
        }
    }
    inputs.push_back(all);
    std::mt19937 random(20250117);
    std::string noise(256 * 1024, 0);
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    inputs.push_back(noise);
    const char* pieces[] = {
        "<p>", "<pre>",       "</pre>", "<table><tr><td>",     "<td>", "<ul><li>", "&amp", "&#x", "&#",
        ";",   "<img alt=\"", "\">",    "<a href=\"http://x/", "</a>"};
    std::string marked;
    for (size_t i = 0; i < 64 * 1024; ++i) {
        unsigned value = random();
        if (value % 8 == 0)
            marked += pieces[(value >> 8) % std::size(pieces)];
        else
            marked += static_cast<char>(value >> 16);
    }
    inputs.push_back(marked);
    return inputs;
}

// Whatever the input, the clean mode writes printable ASCII, TAB, CR LF
// line ends and the delimiter the user chose, and the same bytes however
// the input is cut into buffers.
TEST(CleanText, OutputIsAsciiAndTheSameForEveryBufferSize)
{
    const std::vector<std::string> inputs = property_inputs();
    for (unsigned char delimiter : {';', '\t', '\xA7'}) {
        for (int16_t line_length : {0, 30}) {
            RunOptions options{
                .keep_urls = 1, .max_line_length = line_length, .table_delimiter = delimiter, .clean_mode = 1};
            for (size_t i = 0; i < inputs.size(); ++i) {
                SCOPED_TRACE("input " + std::to_string(i) + ", delimiter " + std::to_string(delimiter) +
                             ", line length " + std::to_string(line_length));
                std::string whole = convert_text(inputs[i], options, Scanner::fast);
                EXPECT_EQ(clean_output_fault(whole, delimiter), nullptr) << visible(inputs[i].substr(0, 200));
                for (size_t chunk : {1, 2, 3, 7, 255}) {
                    EXPECT_TRUE(convert_text(inputs[i], options, Scanner::fast, chunk) == whole) << "chunk " << chunk;
                }
            }
        }
    }
}

}  // namespace

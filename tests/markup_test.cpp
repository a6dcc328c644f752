// Whole inputs through the converter, checked byte for byte: tags, entities,
// the modes that carry from one file to the next, and inputs that end in
// the middle of a tag or an entity.  Every case runs through both scanners
// and with several buffer sizes, so tags and entities straddle refills.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_harness.h"

using namespace std::string_literals;

namespace {

const std::vector<size_t> kChunkSizes = {1, 2, 3, 7, 255, 0};
const Scanner kScanners[] = {Scanner::fast, Scanner::fast_sse2, Scanner::by_char};

const RunOptions kDefaults{};
const RunOptions kUrls{.keep_urls = 1};

struct Case {
    std::string input;
    RunOptions options;
    std::string expected;  // the exact bytes of the output file
};

void
check_cases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        for (Scanner scanner : kScanners) {
            for (size_t chunk : kChunkSizes) {
                SCOPED_TRACE("input \"" + visible(c.input) + "\", " + scanner_name(scanner) + ", chunk " +
                             std::to_string(chunk));
                std::string out = convert_text(c.input, c.options, scanner, chunk);
                EXPECT_EQ(visible(out), visible(c.expected));
            }
        }
    }
}

std::string
repeat(char ch, size_t count)
{
    return std::string(count, ch);
}

TEST(Tags, TableOfEdges)
{
    // clang-format off
    check_cases({
        {"<a href=http://x/y.htm>Text</a>", kDefaults, "Text"},
        {"<a href=http://x/y.htm>Text</a>", kUrls, "href=http://x/y.htmText"},
        {"<A HREF=http://X/Y.HTM>Text</A>", kUrls, "href=http://x/y.htmText"},
        {"<a href=y.htm>Text</a>", kUrls, "Text"},
        {"<a href=y.htm title=http:page>T</a>", kUrls, "href=y.htm title=http:pageT"},
        {"<a name=n>X<img href=http://x/i>Y</a>", kUrls, "Xhref=http://x/iY"},
        {"<address href=http://x/>Z</address>", kUrls, "href=http://x/Z"},
        {"a<br>b", kDefaults, "a\r\nb"},
        {"a<BR>b", kDefaults, "a\r\nb"},
        {"a</br>b", kDefaults, "a\r\nb"},
        {"a<br clear=all>b", kDefaults, "ab"},
        {"a<br/>b", kDefaults, "ab"},
        {"a< br>b", kDefaults, "ab"},
        {"A</td>", kDefaults, "A;"},
        {"<td align=right>A</td><th>B</th>", kDefaults, "A;B;"},
        {"<xmp><b>bold</b></xmp>", kDefaults, "<b>bold</b></xmp>"},
        {"<xmp class=x><b>bold</b>", kDefaults, "bold"},
        {"<xmp>a<br>b</xmp>", kDefaults, "a<br>\r\nb</xmp>"},
        {"<table>\n<tr><td>A</td><td>B</td></tr>\n<tr><td>C</td><td>D</td></tr>\n</table>\n",
         kDefaults, "A;B;\r\nC;D;\r\n\r\n"},
        {"<table\nborder=1>\nA<br>B</td>\n</table>x", kDefaults, "AB;x"},
        {"x<!-- a > b -->y", kDefaults, "x b -->y"},
        {"<>", kDefaults, ""},
    });
    // clang-format on
}

TEST(Tags, MoreEdges)
{
    const std::string x255 = repeat('x', 255);
    const std::string x256 = repeat('x', 256);
    const std::string x300 = repeat('x', 300);
    // clang-format off
    check_cases({
        // The first 255 characters are the tag text, the 256th is lost and
        // the rest is text.
        {"a<" + x300 + ">b", kDefaults, "a" + repeat('x', 44) + ">b"},
        {"<xmp>a<" + x300 + ">b", kDefaults, "a<" + x300 + ">b"},
        {"a<" + x255 + ">b", kDefaults, "ab"},
        {"a<" + x256 + ">b", kDefaults, "a>b"},
        {"<xmp>a<" + x255 + ">b", kDefaults, "a<" + x255 + ">b"},
        {"<xmp>a<" + x256 + ">b", kDefaults, "a<" + x256 + ">b"},
        // Tags at the bound still act: "table" is decided by its first
        // characters, a link runs to the end of the 255-character text.
        {"<table " + repeat('x', 249) + ">\nA", kDefaults, "A"},
        {"<table " + repeat('x', 250) + ">\nA", kDefaults, ">A"},
        {"<A HREF=HTTP:" + repeat('Q', 243) + ">T", kUrls, "href=http:" + repeat('q', 243) + "T"},
        {"<A HREF=HTTP:" + repeat('Q', 244) + ">T", kUrls,
         "href=http:" + repeat('q', 243) + ">T"},
        // The first closing table tag ends the table, nested or not.
        {"<table>a\n<table>b\n</table>c\n</table>d\n", kDefaults, "abc\r\nd\r\n"},
        // Literal mode: no nesting, any of the four closing tags ends it,
        // a later closing tag is no longer echoed.
        {"<xmp>a<xmp>b</listing>c</xmp>d", kDefaults, "a<xmp>b</listing>cd"},
        {"<listing>a<plaintext>b</blockquote>c</xmp>d", kDefaults, "a<plaintext>b</blockquote>cd"},
        {"<blockquote>a</BLOCKQUOTE>b<i>", kDefaults, "a</BLOCKQUOTE>b"},
        // A closing tag that is one of the four names followed by more
        // text ends nothing.
        {"<xmp>a</blockquote class=x>b</plaintext >c</xmp>", kDefaults,
         "a</blockquote class=x>b</plaintext >c</xmp>"},
        {"<xmp>a</blockquotes>b</blockquote\n>c", kDefaults, "a</blockquotes>b</blockquote\r\n>c"},
        // A NUL ends the tag text; the rest up to the '>' is still read.
        {"a<br\0junk>b"s, kDefaults, "a\r\nb"},
        {"a<b\0r>b"s, kDefaults, "ab"},
        {"<a\0 href=http://x/>T"s, kUrls, "T"},
        {"<a href=http://x/\0 title=t>T"s, kUrls, "href=http://x/T"},
        {"<xmp><b\0r>"s, kDefaults, "<b\0r>"s},
        // Letter case does not matter for recognition.
        {"A</TD>B</Td>C</td>D</tD>", kDefaults, "A;B;C;D;"},
        {"<TABLE>\nx</TaBlE>\ny", kDefaults, "x\r\ny"},
        {"<TABLEAU>\nx", kDefaults, "x"},
        {"a<Br>b<bR>c", kDefaults, "a\r\nb\r\nc"},
        {"<td>a</td >b</tr >c</tr>", kDefaults, "ab" "c\r\n"},
        // Every name beginning with 'a' is an anchor, only with keep_urls.
        {"<abbr href=http://x>A</abbr><b href=http://y>B", kUrls, "href=http://xAB"},
        {"<area href=http://x>A<b href=http://y>B", kUrls, "href=http://xAhref=http://yB"},
        {"<a href=http://x>A<b href=http://y>B", kDefaults, "AB"},
        // Line feeds in tables: dropped in text, kept in a row end; a break
        // writes nothing in a table.
        {"<table>x\r\ny\rz\n</table>\n", kDefaults, "xy\rz\r\n"},
        {"<table>a<br>b</tr>c", kDefaults, "ab\r\nc"},
        {"a>b", kDefaults, "a>b"},
        {"<>a<</>b", kDefaults, "ab"},
        {"a<\nbr>b<br\n>c", kDefaults, "abc"},
        {"<p class=\"a>b\">c", kDefaults, "b\">c"},
        {"<b title='<br>'>x", kDefaults, "'>x"},
    });
    // clang-format on
}

TEST(Tags, TableDelimiter)
{
    // clang-format off
    check_cases({
        {"<td>a</td><th>b</th></tr>", {.table_delimiter = '\t'}, "a\tb\t\r\n"},
        {"a</td>b", {.table_delimiter = '\n'}, "a\r\nb"},
        {"a</td>b"s, {.table_delimiter = 0}, "a\0b"s},
        {"a</td>b", {.table_delimiter = 0xFF}, "a\xFF" "b"},
    });
    // clang-format on
}

TEST(Entities, TableOfEdges)
{
    const std::string letters255 = repeat('e', 255);
    // clang-format off
    check_cases({
        {"AT&T rocks", kDefaults, "ATT rocks"},
        {"AT & T", kDefaults, "AT  T"},
        {"&amp;", kDefaults, "&"},
        {"&aMP;", kDefaults, "&"},
        {"&AMP;", kDefaults, "AMP;"},
        {"&Amp;", kDefaults, "Amp;"},
        {"&copy; 1996", kDefaults, "c 1996"},
        {"&nbsp;", kDefaults, "nbsp;"},
        {"&lt;b&gt;", kDefaults, "<b>"},
        {"&quot;hi&quot;", kDefaults, "\"hi\""},
        {"&#169;", kDefaults, "#169;"},
        {"&&amp;", kDefaults, "&amp;"},
        {"x&y<br>z", kDefaults, "xy<br>z"},
        {"&;", kDefaults, ";"},
        {"&ampx;", kDefaults, "ampx;"},
        {"&amp\nx", kDefaults, "amp\r\nx"},
        {"<table>&amp\nx\ny", kDefaults, "amp\r\nxy"},
        {"<table>&amp\r\nx\r\ny", kDefaults, "amp\r\nxy"},
        {"&am\0p;"s, kDefaults, "&"},
        {"&" + letters255 + ";x", kDefaults, letters255 + ";x"},
        {"&" + repeat('e', 256) + "\0\0"s, kDefaults, repeat('e', 256)},
    });
    // clang-format on
}

TEST(Entities, MoreEdges)
{
    // clang-format off
    check_cases({
        // Each of the five, any case after the first letter; a near miss is
        // written as it stands.
        {"&GT;&Gt;&gT;&gt;&LT;&lT;&COPY;&cOpY;&QUOT;&qUoT;", kDefaults,
         "GT;Gt;>>LT;<COPY;cQUOT;\""},
        {"&amp ;&am;&amp;;&ampamp;", kDefaults, "amp ;am;&;ampamp;"},
        // What an entity writes is never scanned again.
        {"&lt;br&gt;x", kDefaults, "<br>x"},
        {"&amp;lt;", kDefaults, "&lt;"},
        {"&x<br>y", kDefaults, "x<br>y"},
        {"&x&amp;", kDefaults, "x&amp;"},
        // White space and punctuation end an entity; control characters,
        // digits and bytes from 0x80 up do not.
        {"&lt\tx&lt\rx&lt\vx&lt\fx", kDefaults, "lt\tx" "lt\rx" "lt\vx" "lt\fx"},
        {"&\x01\x7F\x80\xFFz;", kDefaults, "\x01\x7F\x80\xFFz;"},
        {"&\xE9t\xE9 x", kDefaults, "\xE9t\xE9 x"},
        {"&123;x", kDefaults, "123;x"},
        {"&a_b", kDefaults, "a_b"},
        {"&\x1B[1m;", kDefaults, "\x1B[1m;"},
        // The same in every mode.
        {"<xmp>&lt;b&gt;<b>", kDefaults, "<b><b>"},
        {"<table>&lt;\n&gt;", kDefaults, "<>"},
        {"<a href=http://x>&amp;</a>", kUrls, "href=http://x&"},
        // An ampersand inside a tag is tag text.
        {"<a title=&amp; href=http://x?a=1&b=2>T", kUrls, "href=http://x?a=1&b=2T"},
    });
    // clang-format on
}

TEST(Entities, NulInsideAnEntityAddsNothing)
{
    // clang-format off
    check_cases({
        {"&\0amp;"s, kDefaults, "&"},
        {"&amp\0;"s, kDefaults, "&"},
        {"&\0;"s, kDefaults, ";"},
        {"&\0\0 x"s, kDefaults, " x"},
    });
    // clang-format on
}

// The run ends at the first character after 256 letters other than NUL,
// whatever it is; what was written before the entity stays in the file.
TEST(Entities, OverlongTextEndsTheRun)
{
    const std::string letters = "&" + repeat('k', 256);
    const std::vector<std::string> one_more = {"k", ";", " ", "\n", "\xFF", "<", "&", "\x01", "\0;"s, "\0\0\xFF"s};
    for (const std::string& next : one_more) {
        for (Scanner scanner : kScanners) {
            for (size_t chunk : kChunkSizes) {
                SCOPED_TRACE("after 256 letters: \"" + visible(next) + "\", " + scanner_name(scanner) + ", chunk " +
                             std::to_string(chunk));
                Conversion c = convert_files({"ab\ncd" + letters + next + "tail"}, kDefaults, scanner, {chunk});
                EXPECT_TRUE(c.ended_by_error);
                EXPECT_EQ(c.exit_status, 1);
                EXPECT_EQ(c.console_err, "bad ampersand code \n");
                EXPECT_EQ(c.console_out, "");
                ASSERT_EQ(c.outputs.size(), 1u);
                EXPECT_EQ(visible(c.outputs[0]), "ab\\r\\ncd");
            }
        }
    }
}

TEST(Entities, OverlongTextLeavesThePendingLineUnwritten)
{
    for (Scanner scanner : kScanners) {
        for (size_t chunk : kChunkSizes) {
            SCOPED_TRACE(std::string(scanner_name(scanner)) + ", chunk " + std::to_string(chunk));
            Conversion c = convert_files({"one two three &" + repeat('k', 257), "next"}, {.max_line_length = 10},
                                         scanner, {chunk});
            EXPECT_TRUE(c.ended_by_error);
            EXPECT_EQ(c.console_err, "bad ampersand code \n");
            ASSERT_EQ(c.outputs.size(), 1u) << "the second file must not be converted";
            EXPECT_EQ(visible(c.outputs[0]), "one two\\r\\n");
        }
    }
}

// End of input inside a tag: the unfinished tag acts on nothing; in literal
// mode its characters were echoed while they were read.  End of input inside
// an entity: the text collected so far is written as it stands.
TEST(EndOfInput, InsideATagOrAnEntity)
{
    // clang-format off
    check_cases({
        {"ab<br", kDefaults, "ab"},
        {"ab<", kDefaults, "ab"},
        {"ab</td", kDefaults, "ab"},
        {"ab<" + repeat('x', 254), kDefaults, "ab"},
        {"ab<" + repeat('x', 300), kDefaults, "ab" + repeat('x', 44)},
        {"<a href=http://x/", kUrls, ""},
        {"<xmp>ab<br", kDefaults, "ab<br"},
        {"<xmp>ab</xmp", kDefaults, "ab</xmp"},
        {"ab<br\x1A>cd", kDefaults, "ab"},
        {"<xmp>ab<B\x1A" "C>", kDefaults, "ab<B"},
        {"ab&amp", kDefaults, "abamp"},
        {"ab&", kDefaults, "ab"},
        {"ab&\0"s, kDefaults, "ab"},
        {"ab&am\0"s, kDefaults, "abam"},
        {"ab&amp\x1A;", kDefaults, "abamp"},
        {"ab&\xFF", kDefaults, "ab\xFF"},
        {"&" + repeat('z', 256), kDefaults, repeat('z', 256)},
    });
    // clang-format on
}

TEST(EndOfInput, StreamIsLeftAtItsEnd)
{
    for (const std::string& input : {""s, "x"s, "<br"s, "&amp"s,
                                     "\x1A"
                                     "abc"s,
                                     "a<b>&c;"s}) {
        for (Scanner scanner : kScanners) {
            SCOPED_TRACE("input \"" + visible(input) + "\", " + scanner_name(scanner));
            Conversion c = convert_files({input}, kDefaults, scanner, {1});
            ASSERT_EQ(c.input_flags.size(), 1u);
            EXPECT_EQ(c.input_flags[0], (StreamFlags{.eof = true, .fail = true, .bad = false}));
        }
    }
}

// An unfinished tag is not dispatched: it switches no mode.
TEST(EndOfInput, UnfinishedTagSwitchesNoMode)
{
    struct Sequence {
        std::vector<std::string> inputs;
        std::vector<std::string> expected;
    };
    const Sequence cases[] = {
        {{"a<table", "x\ny"}, {"a", "x\r\ny"}},
        {{"<table>a</table", "x\ny"}, {"a", "xy"}},
        {{"a<xmp", "<b>x"}, {"a", "x"}},
        {{"<xmp>a</xmp", "<b>x"}, {"a</xmp", "<b>x"}},
    };
    for (const Sequence& s : cases) {
        for (Scanner scanner : kScanners) {
            for (size_t chunk : kChunkSizes) {
                SCOPED_TRACE("first \"" + visible(s.inputs[0]) + "\", " + scanner_name(scanner) + ", chunk " +
                             std::to_string(chunk));
                Conversion c = convert_files(s.inputs, kDefaults, scanner, {chunk});
                EXPECT_EQ(c.outputs, s.expected);
            }
        }
    }
}

// The modes are never reset between the files of one run.
TEST(Modes, CarryFromOneFileToTheNext)
{
    struct Sequence {
        std::vector<std::string> inputs;
        RunOptions options;
        std::vector<std::string> expected;
        MarkupState end;
    };
    const Sequence cases[] = {
        {{"<table><tr><td>x</td>\n", "a\nb<br>c</table>\nd"}, kDefaults, {"x;", "abc\r\nd"}, {.closing_tag = 1}},
        {{"<xmp>a", "<b>b</b></xmp><i>c"}, kDefaults, {"a", "<b>b</b></xmp>c"}, {.closing_tag = 0}},
        {{"<xmp>a", "b"}, kDefaults, {"a", "b"}, {.literal_mode = 1}},
        {{"<a name=top>x", "<img href=http://h/i.gif>y</a><b href=http://z>"},
         kUrls,
         {"x", "href=http://h/i.gify"},
         {}},
        {{"<a name=top>x", "<img href=http://h/i.gif>y"}, kUrls, {"x", "href=http://h/i.gify"}, {.in_anchor = 1}},
        {{"<a name=top>x", "<img href=http://h/i.gif>y"}, kDefaults, {"x", "y"}, {}},
        {{"<table>", "a\n", "b\n</table>\nc"}, kDefaults, {"", "a", "b\r\nc"}, {.closing_tag = 1}},
        // The pending line never passes from one file to the next.
        {{"abc", "de"}, {.max_line_length = 5}, {"abc", "de"}, {}},
    };
    for (const Sequence& s : cases) {
        for (Scanner scanner : kScanners) {
            for (size_t chunk : kChunkSizes) {
                SCOPED_TRACE("first \"" + visible(s.inputs[0]) + "\", " + scanner_name(scanner) + ", chunk " +
                             std::to_string(chunk));
                Conversion c = convert_files(s.inputs, s.options, scanner, {chunk});
                EXPECT_EQ(c.outputs, s.expected);
                EXPECT_EQ(c.state, s.end);
            }
        }
    }
}

TEST(Modes, AnchorNeedsKeepUrls)
{
    for (Scanner scanner : kScanners) {
        Conversion c = convert_files({"<a href=http://x>"}, kDefaults, scanner);
        EXPECT_EQ(c.state.in_anchor, 0);
        c = convert_files({"<a href=http://x>"}, kUrls, scanner);
        EXPECT_EQ(c.state.in_anchor, 1);
        c = convert_files({"<a href=http://x></address>"}, kUrls, scanner);
        EXPECT_EQ(c.state.in_anchor, 0);
        EXPECT_EQ(c.state.closing_tag, 1);
    }
}

// The output reaches the line writer in the same order and form whether a
// run passes as a span or a character at a time.
TEST(Modes, WrappingAcrossTagsAndEntities)
{
    check_cases({
        {"hello<b> world</b> &amp; again", {.max_line_length = 10}, "hello\r\nworld &\r\nagain"},
        {"<xmp><b>bold</b> text</xmp>", {.max_line_length = 8}, "<b>bold<\r\n/b>\r\ntext</xm\r\np>"},
        {"<td>aaaa</td><td>bbbb</td>", {.max_line_length = 5}, "aaaa;\r\nbbbb;"},
    });
}

}  // namespace

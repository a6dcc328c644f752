// The clean mode through the conversion call: how markup is read and how
// the text is laid out, each case checked byte for byte and with the input
// cut into buffers of several sizes, so that every state meets a buffer's
// end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "clean_cases.h"

using namespace std::string_literals;

namespace {

// The fields are named in the order RunOptions declares them, as C++ requires, and a field left
// out keeps its default. The cases with a default delimiter expect ';' between cells.
const RunOptions kClean{.clean_mode = 1};
const RunOptions kCleanUrls{.keep_urls = 1, .clean_mode = 1};
const RunOptions kCleanWrap20{.max_line_length = 20, .clean_mode = 1};
const RunOptions kCleanTab{.table_delimiter = '\t', .clean_mode = 1};
// Ten columns keep the wrapping cases short enough to count by hand.
const RunOptions kCleanWrap10{.max_line_length = 10, .clean_mode = 1};
const RunOptions kCleanWrap10Tab{.max_line_length = 10, .table_delimiter = '\t', .clean_mode = 1};

TEST(CleanMarkup, WhatStartsATag)
{
    // A '<' opens markup only before a letter, '/', '!' or '?'; before a blank, a digit or the end
    // of the input it is text. "</" without a name is dropped up to the next '>'. Outside svg a
    // CDATA section also ends at the first '>', so "y]]>" stays as text.
    check_clean_cases({
        {"a < b", kClean, "a < b\n"},
        {"x<3 and y>2", kClean, "x<3 and y>2\n"},
        {"a <b>bold</b> c", kClean, "a bold c\n"},
        {"a <1> b", kClean, "a <1> b\n"},
        {"a</ b>c", kClean, "ac\n"},
        {"a</>b", kClean, "ab\n"},
        {"a<?php echo 1; ?>b", kClean, "ab\n"},
        {"<!DOCTYPE html>text", kClean, "text\n"},
        {"a<![CDATA[x>y]]>b", kClean, "ay]]>b\n"},
        {"a<", kClean, "a<\n"},
        {"a</", kClean, "a</\n"},
    });
}

TEST(CleanMarkup, TagsEndOutsideQuotedValues)
{
    // Far longer than the 1024 characters kept of an alt text, and also used as path data, which
    // must be skipped whatever its length.
    std::string long_path(5000, 'M');
    std::string cut_alt = "[";
    cut_alt += long_path.substr(0, 1024);
    cut_alt += "]\n";
    // A quote hides '>' only when it opens the value: in title=x"y> it is an ordinary character
    // and the tag ends there. A value or tag still open at the end of the input swallows the rest,
    // and with no text before it the output is empty, without even a line end.
    check_clean_cases({
        {"<a title=\"x>y\">t</a>", kClean, "t\n"},
        {"<a title='x>y' >t</a>", kClean, "t\n"},
        {"<a title=x\"y>t</a>", kClean, "t\n"},
        {"<svg><path d=\"" + long_path + " 32-32H416c17.7 0 32z\"/></svg>after", kClean, "after\n"},
        {"<img alt=\"" + long_path + "\" src=x>", kClean, cut_alt},
        {"<a b=\"unclosed>text", kClean, ""},
        {"<div class=\"x\"", kClean, ""},
    });
}

TEST(CleanMarkup, Comments)
{
    // "<!-->" and "<!--->" are complete comments, "--!>" closes like "-->", and comments do not
    // nest. With a single dash, "<!-x->" simply runs to the first '>'. Text before an unclosed
    // comment is still written.
    check_clean_cases({
        {"a<!-- x > y -->b", kClean, "ab\n"},
        {"a<!---->b", kClean, "ab\n"},
        {"a<!-->b", kClean, "ab\n"},
        {"a<!--->b", kClean, "ab\n"},
        {"a<!-- x --!>b", kClean, "ab\n"},
        {"a<!-- x -- y -->b", kClean, "ab\n"},
        {"<!--a--->b", kClean, "b\n"},
        {"a<!-- <!-- x -->b", kClean, "ab\n"},
        {"a<!-x->b", kClean, "ab\n"},
        {"a<!-- never closed", kClean, "a\n"},
    });
}

TEST(CleanMarkup, ContentThatIsDropped)
{
    // An end tag counts only if its name is followed by a blank, '/' or '>', so "</scripty>"
    // closes nothing. Within "<!--" in a script, an inner "<script>" takes the first "</script>"
    // for itself. Nested template and svg elements are matched in pairs, CDATA hides "</svg>"
    // inside svg, and a "<p>" there ends the drawing, so "b" becomes a paragraph.
    check_clean_cases({
        {"a<script>var s = '</div>'; if (a<b) x();</script>b", kClean, "ab\n"},
        {"a<script>x</SCRIPT >b", kClean, "ab\n"},
        {"a<script>x</script/>b", kClean, "ab\n"},
        {"a<script>x</scripty>y</script>b", kClean, "ab\n"},
        {"a<script><!-- <script>x</script> y --></script>b", kClean, "ab\n"},
        {"a<script><!-- x </script>b", kClean, "ab\n"},
        {"a<style>p { content: '<b>' }</style>b", kClean, "ab\n"},
        {"a<iframe><p>x</p></iframe>b", kClean, "ab\n"},
        {"a<template><p>x<template>y</template>z</p></template>b", kClean, "ab\n"},
        {"a<svg><g><svg><title>x</title></svg>y</g></svg>b", kClean, "ab\n"},
        {"a<svg/>b", kClean, "ab\n"},
        {"a<svg><style>x</svg>b", kClean, "ab\n"},
        {"a<svg><![CDATA[</svg>]]></svg>b", kClean, "ab\n"},
        {"a<svg><desc>x</desc><p>b", kClean, "a\n\nb\n"},
        {"a<script>never closed", kClean, "a\n"},
        {"<noscript>No script</noscript>", kClean, "No script\n"},
    });
}

TEST(CleanMarkup, TextThatIsNotMarkup)
{
    // Inside these elements only the complete end tag of the same element is markup, and plaintext
    // has none. An end tag cut off by the end of the input is written as text.
    check_clean_cases({
        {"<xmp><b>x</b></xmp>", kClean, "<b>x</b>\n"},
        {"<textarea>a <b> c</textarea>", kClean, "a <b> c\n"},
        {"<textarea>a</textare>b</textarea>", kClean, "a</textare>b\n"},
        {"<title>A <b> title</title>text", kClean, "A <b> title\n\ntext\n"},
        {"<plaintext>a </plaintext> <b>", kClean, "a </plaintext> <b>\n"},
        {"<xmp>a</xmp", kClean, "a</xmp\n"},
    });
}

TEST(CleanLayout, WhiteSpace)
{
    // One line feed right after pre, listing or textarea is dropped, and runs of empty lines
    // shrink to one even in pre. The s suffix keeps the NUL in the input; a plain literal would
    // end there. Input of white space alone gives an empty output.
    check_clean_cases({
        {"  a \n\t b  ", kClean, "a b\n"},
        {"a<span> b </span> c", kClean, "a b c\n"},
        {"<p> a </p>", kClean, "a\n"},
        {"<pre>\n  a  b\n\n\n c</pre>", kClean, "  a  b\n\n c\n"},
        {"<pre><b>\n</b>x</pre>", kClean, "x\n"},
        {"<listing>\nx</listing>", kClean, "x\n"},
        {"a<textarea>\ny</textarea>", kClean, "ay\n"},
        {"a\0b"s, kClean, "ab\n"},
        {"", kClean, ""},
        {"   \n  ", kClean, ""},
    });
}

TEST(CleanLayout, Blocks)
{
    // Breaks are merged rather than added up: four br in a row, or a br between two paragraphs,
    // still leave one empty line, and none is written at the start or end. "</br>" acts as "<br>".
    // The rule follows the line length, 20 dashes at a length of 20.
    check_clean_cases({
        {"<div>a</div><div>b</div>", kClean, "a\nb\n"},
        {"<p>a</p><p>b</p>", kClean, "a\n\nb\n"},
        {"<h1>T</h1>text", kClean, "T\n\ntext\n"},
        {"a<br>b", kClean, "a\nb\n"},
        {"a<br/>b<br clear=all>c</br>d", kClean, "a\nb\nc\nd\n"},
        {"a<br><br><br><br>b", kClean, "a\n\nb\n"},
        {"<br><br>a<br><br>", kClean, "a\n"},
        {"<p>a</p><br><p>b</p>", kClean, "a\n\nb\n"},
        {"<title>T</title><h1>H</h1>", kClean, "T\n\nH\n"},
        {"<hr>", kClean, "----------------------------------------\n"},
        {"a<hr>b", kCleanWrap20, "a\n\n--------------------\n\nb\n"},
        {"<blockquote>a <p>b</p></blockquote>c", kClean, "  a\n\n  b\n\nc\n"},
    });
}

TEST(CleanLayout, Lists)
{
    // Only an outer list is set off by empty lines; each inner one indents by two more blanks. A
    // start value that is no number counts from 1. A paragraph opening an item stays on the
    // marker's line.
    check_clean_cases({
        {"<ul><li>a<li>b</ul>", kClean, "* a\n* b\n"},
        {"<ol><li>a<li>b</ol>", kClean, "1. a\n2. b\n"},
        {"<ol start=9><li>a<li>b</ol>", kClean, "9. a\n10. b\n"},
        {"<ol start=x><li>a</ol>", kClean, "1. a\n"},
        {"<ul><li>a<ul><li>b<ol><li>c</ol></ul><li>d</ul>", kClean, "* a\n  * b\n    1. c\n* d\n"},
        {"x<ul><li>a</ul>y", kClean, "x\n\n* a\n\ny\n"},
        {"<ul><li><p>a</p></ul>", kClean, "* a\n"},
        {"<dl><dt>t<dd>d<dt>u<dd>e</dl>", kClean, "t\n  d\nu\n  e\n"},
    });
}

TEST(CleanLayout, Tables)
{
    check_clean_cases({
        {"<table><tr><td>a<td>b</tr><tr><td>c</td><td>d</td></tr></table>", kClean, "a;b\nc;d\n"},
        {"<table><tr><th> a </th><th>b</th></table>", kClean, "a;b\n"},
        {"<table><tr><td></td><td>b</td></table>", kClean, ";b\n"},
        {"<table><tr><td>\n <b> a </b> </td>\n <td>\n b\n</td></table>", kClean, "a;b\n"},
        {"<table><tr><td>a</td><td>b</td></table>", kCleanTab, "a\tb\n"},
        {"<table><tr><td>x<table><tr><td>y<td>z</table></td><td>w</table>", kClean, "x\ny;z\nw\n"},
        {"<table><tr><td><table><tr><td>y</td></tr><tr><td>z</td></tr></table></td></tr></table>", kClean, "y\nz\n"},
        {"p<table><tr><td>a</table>q", kClean, "p\n\na\n\nq\n"},
        {"<table role=none><tr><td>a</td><td><h1>T</h1>b</td><td>c</table>", kClean, "a\n\nT\n\nb;c\n"},
        {"<table role=presentation><tr><td>a</td><td></td><td><ul><li>x</ul></table>", kClean, "a\n\n* x\n"},
        {"<table><tr><td>a</td><td><h1>T</h1>b</td><td>c</table>", kClean, "a\n\nT\n\nb;c\n"},
        {"<table><tr><th>a</th><td><h1>T</h1>b</td><td>c</table>", kClean, "a;T b;c\n"},
        {"<table><tr><td>a</td><td></td><td><ul><li>x</ul></table>", kClean, "a;;x\n"},
    });
}

// A data table's row is one line whatever its cells hold; a layout table's
// blocks begin lines.  The kind is told by the end of the first row, whose
// input is held until then.
TEST(CleanLayout, DataTablesAsRows)
{
    const std::string long_words = [] {
        std::string words;
        for (int i = 0; i < 250; ++i)
            words += "word ";
        return words;
    }();
    check_clean_cases({
        {"<table><tr><td><p>alpha</p></td><td><p>one two</p></td></tr></table>", kClean, "alpha;one two\n"},
        {"<table><tr><td>x<br>y</td><td><ul><li>a<li>b</ul></td></tr><tr><td>c<td>d</table>", kClean, "x y;a b\nc;d\n"},
        {"<table><tr><td><ol><li>one<li>two</ol></td><td>x</td></tr><tr><td>y</td></tr></table>", kClean,
         "one two;x\ny\n"},
        {"<table><tr><td>a<hr>b</td><td>c</td></tr></table>", kClean, "a b;c\n"},
        {"<table><tr><td>a<td>b<tr><td colspan=2><hr><tr><td>c<td>d</table>", kClean,
         "a;b\n\n----------------------------------------\n\nc;d\n"},
        {"<table><tr><th>h<th>i<tr><td><h2>T</h2><blockquote>q</blockquote></td><td>c</table>", kClean, "h;i\nT q;c\n"},
        // A pre keeps its lines: the row goes on after its last one.
        {"<table><tr><td>Code</td><td><pre>a = 1\nb = 2\n</pre></td><td>x</td></tr></table>", kClean,
         "Code;a = 1\nb = 2;x\n"},
        // What tells a single column that it holds data.
        {"<table><tr><th>Name</th></tr><tr><td><p>a</p><p>b</p></td></tr></table>", kClean, "Name\na b\n"},
        {"<table><caption>C</caption><tr><td><p>a</p><p>b</p></td></tr></table>", kClean, "C\na b\n"},
        {"<table><thead><tr><td><p>a</p><p>b</p></td></tr></thead></table>", kClean, "a b\n"},
        {"<table role=grid><tr><td><p>a</p><p>b</p></td></tr></table>", kClean, "a b\n"},
        {"<table role=\" Table \"><tr><td><p>a</p><p>b</p></td></tr></table>", kClean, "a b\n"},
        {"<table><tr><td><p>a</p><p>b</p></td><th>c</th></tr></table>", kClean, "a b;c\n"},
        // A cell of a data table longer than a line reads as its paragraphs
        // from there on.
        {"<table><tr><th>Note</th><th>x</th></tr><tr><td><p>" + long_words.substr(0, 100) +
             "</p><p>b</p><p>c</p></td>"
             "<td>d</td></tr></table>",
         kClean, "Note;x\n" + long_words.substr(0, 99) + "\n\nb\n\nc\n\n;d\n"},
        // Layout tables: a role, one column, a table inside, long cells.
        {"<table role=presentation><tr><td><p>a</p></td><td><p>b</p></td></tr></table>", kClean, "a\n\nb\n"},
        {"<table><tr><td><ul><li>a<li>b<li>c</ul></td><td>x</td></tr></table>", kClean, "* a\n* b\n* c\n\n;x\n"},
        {"<table><tr><td><ul><li>a<li>b</ul></td><td>x</td></tr></table>", kClean, "a b;x\n"},
        {"<table><tr><td><h2>libtasn1</h2><p>a library</p></td><td></td></tr></table>", kClean,
         "libtasn1\n\na library\n"},
        {"<table><tr><td><p>a</p><p>b</p></td></tr><tr><td><p>c</p><td><p>d</p></table>", kClean, "a\n\nb\n\nc\n\nd\n"},
        {"<table><tr><td><p>a</p><table><tr><td>x<td>y</table><p>b</p></td><td>z</td></tr></table>", kClean,
         "a\n\nx;y\n\nb\n\nz\n"},
        {"<table><tr><td><p>" + long_words + "</p><p>b</p></td><td>c</td></tr></table>", kClean,
         long_words.substr(0, long_words.size() - 1) + "\n\nb\n\n;c\n"},
        // The held first row is placed as it came: links, images, a UTF-8
        // sequence cut by a comment, the end of the file.
        {"<table><tr><td><a href=http://x>L</a></td><td><img alt=I></td></tr></table>", kCleanUrls,
         "L <http://x>;[I]\n"},
        {"<table><tr><td>\xc3<!---->\xa9</td><td>b</td></tr></table>", kClean, "A(C);b\n"},
        {"<table><tr><td>a<td><p>b</p><p>c", kClean, "a;b c\n"},
        {"<table><tr><td><p>a</p><p>b", kClean, "a\n\nb\n"},
    });
}

TEST(CleanLayout, ImagesAndLinks)
{
    // Only http, https, ftp and mailto targets are written, trimmed but with their letter case
    // kept. The first href wins. A second "<a>" closes the link before it, and the end of the
    // input closes the last, so each address follows its own text.
    check_clean_cases({
        {"<img alt=\" a  picture \">", kClean, "[a picture]\n"},
        {"a <img alt=\"\"> b <img src=x> c", kClean, "a b c\n"},
        {"<a href=\"https://x.org/y\">T</a>", kClean, "T\n"},
        {"<a href=\"https://x.org/y\">T</a>", kCleanUrls, "T <https://x.org/y>\n"},
        {"<a href=\" HTTP://X.org/Y \">T</a>.", kCleanUrls, "T <HTTP://X.org/Y>.\n"},
        {"<a href=ftp://f/>F</a> <a href=mailto:m@x>M</a>", kCleanUrls, "F <ftp://f/> M <mailto:m@x>\n"},
        {"<a href=/rel>R</a> <a href=#top>H</a> <a href=\"javascript:x()\">J</a>", kCleanUrls, "R H J\n"},
        {"<a href=file:///x>F</a> <a href=news:x>N</a>", kCleanUrls, "F N\n"},
        {"<a href=http://a>A<a href=http://b>B</a>", kCleanUrls, "A <http://a>B <http://b>\n"},
        {"<a href=http://a>unclosed", kCleanUrls, "unclosed <http://a>\n"},
        {"<a HREF=http://a href=http://b>T</a>", kCleanUrls, "T <http://a>\n"},
    });
}

TEST(CleanLayout, Wrapping)
{
    // The indent counts towards the line length: two blanks and the 18 characters of "one two
    // three four" fill all 20 columns. Likewise the word of 25 letters splits into 18 and 7.
    check_clean_cases({
        {"<p>one two three four five six seven</p>", kCleanWrap20, "one two three four\nfive six seven\n"},
        {"<blockquote>one two three four five six</blockquote>", kCleanWrap20, "  one two three four\n  five six\n"},
        {"<ul><li>one two three four five six</ul>", kCleanWrap20, "* one two three four\n  five six\n"},
        {"<dl><dd>aaaaaaaaaaaaaaaaaaaaaaaaa</dl>", kCleanWrap20, "  aaaaaaaaaaaaaaaaaa\n  aaaaaaa\n"},
    });
}

TEST(CleanLayout, NoLineOfBlanksAndNoBlankAtEitherEnd)
{
    // No-break spaces do not collapse between words, but at the edge of a line or cell they are
    // dropped, and a line of nothing else counts as empty. Preformatted text keeps its blanks.
    check_clean_cases({
        {"<p>&nbsp;</p>", kClean, ""},
        {"<p>a</p><p>&nbsp;</p><p>&nbsp; &nbsp;</p><p>b</p>", kClean, "a\n\nb\n"},
        {"a<br>&nbsp;<br>&#x2003;<br>b", kClean, "a\n\nb\n"},
        {"<p>text&nbsp;</p>x&nbsp;&nbsp;<br>y", kClean, "text\n\nx\ny\n"},
        {"<div>&nbsp;a&nbsp;</div>", kClean, "a\n"},
        {"<table><tr><td>a&nbsp;<td>&nbsp;b</table>", kClean, "a;b\n"},
        {"<ul><li>&nbsp;a</ul>", kClean, "* a\n"},
        {"a&nbsp;<b>&nbsp;b</b>", kClean, "a  b\n"},
        {"<pre>  a  \n \n&nbsp;b</pre>", kClean, "  a  \n \n b\n"},
    });
}

TEST(CleanLayout, BlanksAtTheWrapPoint)
{
    // Blanks at a break are dropped from both lines: 9 letters, 2 blanks and "xy" need 13 columns,
    // so "xy" moves down alone. A TAB delimiter counts as one column, leaving 9 for letters after
    // it, and it vanishes when the break falls on it, as 8 + 1 + 2 exceeds 10.
    check_clean_cases({
        {"&nbsp;abcdefghij", kCleanWrap10, "abcdefghij\n"},
        {"abcdefghij&nbsp;", kCleanWrap10, "abcdefghij\n"},
        {"abcdefghi&nbsp;&nbsp;xy", kCleanWrap10, "abcdefghi\nxy\n"},
        {"abcdefgh&nbsp;&nbsp;&nbsp;xy", kCleanWrap10, "abcdefgh\nxy\n"},
        {"abcdefghij&nbsp;&nbsp;k", kCleanWrap10, "abcdefghij\nk\n"},
        {"abc&nbsp;&nbsp;def gh", kCleanWrap10, "abc  def\ngh\n"},
        {"abcd&nbsp;&nbsp;efghij", kCleanWrap10, "abcd\nefghij\n"},
        {"<table><tr><td><td>abcdefghijk</table>", kCleanWrap10Tab, "\tabcdefghi\njk\n"},
        {"<table><tr><td>abcdefghij<td>k</table>", kCleanWrap10Tab, "abcdefghij\nk\n"},
        {"<table><tr><td>abcdefgh<td>ij kl</table>", kCleanWrap10Tab, "abcdefgh\nij kl\n"},
    });
}

TEST(CleanLayout, PreformattedLinesBreakAtTheLineLength)
{
    Conversion c = convert_files({"<pre>0123456789 abcdefghi\tj  </pre>a b c d e f"}, kCleanWrap10, Scanner::fast);
    // Ends the test here if there is no output, since the next line indexes the vector.
    ASSERT_EQ(c.outputs.size(), 1u);
    EXPECT_EQ(visible(c.outputs[0]), visible(with_crlf("0123456789\n abcdefghi\n\tj  \n\na b c d e\nf\n")));
    // One message per forced break: the two cuts in the preformatted line warn, the wrap at a
    // blank before "f" does not.
    EXPECT_EQ(c.console_out, "Exceedingly long line encountered\nExceedingly long line encountered\n");
}

// A word longer than the line is cut at the limit, here 25 letters into 20 and 5, and the one cut
// gives one message.
TEST(CleanLayout, WrappingWithoutABlankWarns)
{
    Conversion c = convert_files({std::string(25, 'x')}, kCleanWrap20, Scanner::fast);
    ASSERT_EQ(c.outputs.size(), 1u);
    EXPECT_EQ(visible(c.outputs[0]), visible(with_crlf(std::string(20, 'x') + "\nxxxxx\n")));
    EXPECT_EQ(c.console_out, "Exceedingly long line encountered\n");
}

TEST(CleanLayout, EachFileStartsAfresh)
{
    // The first input ends inside a table cell, a list and a script. Were any of it carried over,
    // the second would be dropped as script text, start with a delimiter or be indented as an
    // inner list.
    Conversion c =
        convert_files({"<table><tr><td>a<ul><li>x<script>never", "<td>b</td><li>c<pre>\n d"}, kClean, Scanner::fast);
    ASSERT_EQ(c.outputs.size(), 2u);
    EXPECT_EQ(visible(c.outputs[0]), visible(with_crlf("a\n\n* x\n")));
    // The three blanks before "d" are the item's indent of two and the one in the preformatted
    // text.
    EXPECT_EQ(visible(c.outputs[1]), visible(with_crlf("b\n* c\n\n   d\n")));
    // The last input also ends with elements open, yet the state left behind must equal a fresh
    // one.
    EXPECT_EQ(c.state, MarkupState{});
}

}  // namespace

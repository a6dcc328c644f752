// The clean mode's tree-building rules through the conversion call: where
// svg and math end, what of svg, details and hidden elements is shown, the
// end tags HTML implies for cells and rows, and a stack of open elements
// deeper than its bound; each case cut into buffers of several sizes.
#include <gtest/gtest.h>

#include <string>

#include "clean_cases.h"

namespace {

// Only the clean mode is set, so the other options keep their defaults. The ';' expected between
// table cells below rests on the default delimiter.
const RunOptions kClean{.clean_mode = 1};

// Appends the piece count times, so a count of 0 gives an empty string. The depth cases build
// their long runs of tags with it.
std::string
repeated(const std::string& piece, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// In "<span>a<svg><g></span>b" the </span> finds its span open around the svg and ends the svg and
// its unclosed g with it, so b is shown.
TEST(CleanTreeRules, SvgEndsAtTheEndTagOfAnElementAroundIt)
{
    // </p> and </br> end the svg though no p is open, and leave their own breaks: a blank line for
    // p, one line end for br. </nothing> matches no open element, so x stays hidden. An <a> opened
    // inside the svg is closed there by </a>, which leaves the svg open. Math, unlike svg, shows
    // its text.
    check_clean_cases({
        {"<a href=\"/\"><svg class=\"icon\"><use href=\"#home\"></a>Home</a> | <a href=\"/about\">About us</a>", kClean,
         "Home | About us\n"},
        {"<span>a<svg><g></span>b", kClean, "ab\n"},
        {"<div>a<svg><path></div>b", kClean, "a\nb\n"},
        {"a<svg><g></p>b", kClean, "a\n\nb\n"},
        {"a<svg><g></br>b", kClean, "a\nb\n"},
        {"a<svg><g></nothing>x</g></svg>b", kClean, "ab\n"},
        {"a<svg><a><text>t</text></a>x</svg>b", kClean, "a\nt\nb\n"},
        {"a<math><mi>x</mi></math>b", kClean, "axb\n"},
        {"<b>a<math><mi>x</b>y", kClean, "axy\n"},
    });
}

// What a browser renders of an element and what it does not: the fallback
// content of media, canvas, iframe and an object with data is not shown,
// noscript's is (scripts are off); ruby keeps its parentheses; svg draws
// nothing of its definitions, and shows the HTML of a foreignObject.
TEST(CleanTreeRules, FallbackAndUnrenderedContentIsNotShown)
{
    // Only an attribute named exactly "data" makes an object hide its content; data-x does not. A
    // foreignObject inside defs stays hidden with them. Outside svg the names defs, marker and
    // foreignObject hide nothing, which gives "admfb".
    check_clean_cases({
        {"a<video src=v.webm>Your browser<track></video>b", kClean, "ab\n"},
        {"a<audio controls><source src=x>no audio</audio>b", kClean, "ab\n"},
        {"a<canvas>no canvas</canvas>b<iframe src=x>no frames</iframe>c", kClean, "abc\n"},
        {"a<object data=x.svg><p>fallback</p></object>b", kClean, "ab\n"},
        {"a<object>shown</object>b<object data-x=1>too</object>c", kClean, "ashownbtooc\n"},
        {"<video hidden>x</video><p>after</p>", kClean, "after\n"},
        {"a<noscript>no script</noscript>b", kClean, "ano scriptb\n"},
        {"<ruby>abc<rp>(</rp><rt>def</rt><rp>)</rp></ruby>", kClean, "abc(def)\n"},
        {"x<rp>(</rp>y", kClean, "x(y\n"},
        {"a<svg><defs><text>D</text></defs><symbol><text>S</text></symbol><text>T</text></svg>b", kClean, "a\nT\nb\n"},
        {"a<svg><clipPath><text>C</text></clipPath><mask><text>M</text></mask><pattern><text>P</text></pattern>"
         "<marker><text>K</text></marker></svg>b",
         kClean, "ab\n"},
        {"x<svg><foreignObject>in <b>bold</b></foreignObject>hidden</svg>y", kClean, "xin boldy\n"},
        {"x<svg><defs><foreignObject>in</foreignObject></defs></svg>y", kClean, "xy\n"},
        {"a<defs>d</defs><marker>m</marker><foreignObject>f</foreignObject>b", kClean, "admfb\n"},
    });
}

// An end tag of an HTML element that is not open is ignored in svg and
// math, as HTML's tree builder ignores it; one that is open ends them.
TEST(CleanTreeRules, AnEndTagOfAnElementNotOpenLeavesSvgOpen)
{
    // The last two cases differ in one point: where </em> has already closed the em, a second one
    // is ignored and b stays hidden; where the em is still open, </em> ends the svg and b is
    // shown.
    check_clean_cases({
        {"<p>alpha <svg><font>x</font></em>hidden<circle/></svg> omega</p>", kClean, "alpha omega\n"},
        {"a<math></span>b</math>c", kClean, "abc\n"},
        {"a<svg></div>b</svg>c", kClean, "ac\n"},
        {"<em>a</em><svg></em>b</svg>c", kClean, "ac\n"},
        {"<em>a<svg></em>b", kClean, "ab\n"},
    });
}

// A font start tag ends the svg only when it has a color, face or size attribute, in letters of
// either case and even without a value. A bare font, or one with just a class, stays inside and
// its text is hidden.
TEST(CleanTreeRules, SvgEndsAtAFontThatStylesText)
{
    check_clean_cases({
        {"a<svg><font color=red>b</font>", kClean, "ab\n"},
        {"a<svg><font FACE='x'>b", kClean, "ab\n"},
        {"a<svg><font size>b", kClean, "ab\n"},
        {"a<svg><font>b</font></svg>c", kClean, "ac\n"},
        {"a<svg><font class=x>b</svg>c", kClean, "ac\n"},
        {"a<svg><p>b", kClean, "a\n\nb\n"},
    });
}

// Each text element gets a line of its own, while a tspan continues the line of its text. Outside
// svg both names are plain inline elements, so "a b c" stays on one line.
TEST(CleanTreeRules, SvgShowsTheTextOfItsTextElements)
{
    check_clean_cases({
        {"x<svg><text>A <tspan>B</tspan></text><title>T</title><text>C</text></svg>y", kClean, "x\nA B\nC\ny\n"},
        {"<svg><desc>D</desc><style>s{}</style><text><textPath>P</textPath></text></svg>", kClean, "P\n"},
        {"<svg><g><text x=1>1</text><text/><text>2</text></g></svg>", kClean, "1\n2\n"},
        {"a<svg><text>t<svg><text>u</text></svg></text></svg>b", kClean, "a\nt\nu\nb\n"},
        {"a <text>b</text> <tspan>c</tspan>", kClean, "a b c\n"},
        {"<svg/>a", kClean, "a\n"},
    });
}

// The open attribute counts by its presence, so OPEN='' opens too. Closed details inside a summary
// still show their own summary: S and T appear, u and v do not. A summary is found even after
// other content, as in "<p>x<summary>S".
TEST(CleanTreeRules, ClosedDetailsShowTheirSummaryAlone)
{
    check_clean_cases({
        {"<details><summary>S</summary>body</details>after", kClean, "S\nafter\n"},
        {"<details open><summary>S</summary>body</details>after", kClean, "S\nbody\nafter\n"},
        {"<details OPEN=''><p>body</p></details>", kClean, "body\n"},
        {"<details>body <b>bold</b></details>after", kClean, "after\n"},
        {"<details><summary>S <details><summary>T</summary>u</details></summary>v</details>", kClean, "S\nT\n"},
        {"<details open><summary>S</summary><details><summary>T</summary>u</details>v</details>", kClean, "S\nT\nv\n"},
        {"<details><p>x<summary>S</summary></details>", kClean, "S\n"},
        {"<details><summary>S</summary><ul><li>x</ul>", kClean, "S\n"},
    });
}

// As with open, presence decides, whatever the value. The slash in "<span hidden/>" closes
// nothing, so b is hidden up to </span>.
TEST(CleanTreeRules, HiddenElementsAreNotShown)
{
    // Hiding must end where HTML implies the end tag: the next li, p, dd, td, tr or option is
    // shown again. A hidden cell leaves no delimiter, so the row is "a;c" and not "a;;c". The
    // </div> inside the script is script text and must not close the hidden div.
    check_clean_cases({
        {"a<span hidden>b</span>c", kClean, "ac\n"},
        {"a<span hidden=\"\">b</span>c", kClean, "ac\n"},
        {"a<span HIDDEN=hidden>b</span>c", kClean, "ac\n"},
        {"a<span class=x hidden='until-found' id=y>b</span>c", kClean, "ac\n"},
        {"a<span hidden/>b</span>c", kClean, "ac\n"},
        {"a<span hiddenx>b</span>c", kClean, "abc\n"},
        {"a<span data-hidden>b</span>c", kClean, "abc\n"},
        {"<ul><li>a<li hidden>b<ul><li>c</ul><li>d</ul>", kClean, "* a\n* d\n"},
        {"<p hidden>a<p>b", kClean, "b\n"},
        {"<dl><dt hidden>t<dd>d</dl>", kClean, "  d\n"},
        {"<table><tr><td>a<td hidden>b<td>c</table>", kClean, "a;c\n"},
        {"<table><tr hidden><td>a<tr><td>b</table>", kClean, "b\n"},
        {"<select><option hidden>a<option>b</select>", kClean, "b\n"},
        {"<div hidden><script>x</div>y</script></div>z", kClean, "z\n"},
        {"<div hidden><div>a</div>b</div>c", kClean, "c\n"},
        {"a<img hidden alt=x>b<img alt=y>", kClean, "ab[y]\n"},
    });
}

// The delimiter stands between cells, so an empty cell still counts: "a;" is a row of two cells,
// the second empty. A paragraph in a cell stays on the row's line, but role=presentation drops the
// delimiters and lets the paragraph break.
TEST(CleanTreeRules, CellsKeepTheirPlaceHoweverTheyEnd)
{
    check_clean_cases({
        {"<table><tr><td>1<td><td>3</table>", kClean, "1;;3\n"},
        {"<table><tr><td>1</td><td></td><td>3</td></table>", kClean, "1;;3\n"},
        {"<table><tr><td>a<td>", kClean, "a;\n"},
        {"<table><tr><td>a</td><td></td></tr></table>", kClean, "a;\n"},
        {"<table><tr><td>a<td><td><tr><td>b</table>", kClean, "a;;\nb\n"},
        {"<table><tr><th>a<th>b<tr><td><td>d</table>", kClean, "a;b\n;d\n"},
        {"<table><tbody><tr><td>a<td>b<tbody><tr><td>c</table>", kClean, "a;b\nc\n"},
        {"<table><tr><td>a<td><p>x</p></table>", kClean, "a;x\n"},
        {"<table role=presentation><tr><td>a<td><p>x</p></table>", kClean, "a\n\nx\n"},
    });
}

// A nested row starts a line where a delimiter would otherwise follow "Menu", and the outer cell
// after a nested table also begins a line, as w does. Tables nested three deep add no empty lines
// before the first text.
TEST(CleanTreeRules, RowsOfANestedTableBeginLines)
{
    check_clean_cases({
        {"<table><tr><td>Menu<td><table><tr><td>doc:<td>the XML document<tr><td>nodes:<td>the nodes set"
         "</table></table>",
         kClean, "Menu\ndoc:;the XML document\nnodes:;the nodes set\n"},
        {"<table><tr><td>x<table><tr><td>y<td></table></td><td>w</table>", kClean, "x\ny;\nw\n"},
        {"<table><tr><td><table><tr><td><table><tr><td>a<tr><td>b</table></table></table>after", kClean,
         "a\nb\n\nafter\n"},
    });
}

TEST(CleanTreeRules, AStackDeeperThanItsBound)
{
    // End tags must still balance beyond the bound: y shows only once the 1001st </div> has closed
    // the hidden one. With 700 spans left open, </details> does not bring y back and the output is
    // empty. For 300 nested lists the indent stops at 40 blanks.
    check_clean_cases({
        {repeated("<b>", 5000) + "a" + repeated("</b>", 5000) + "b", kClean, "ab\n"},
        {"<div hidden>" + repeated("<div>", 1000) + "x" + repeated("</div>", 1001) + "y", kClean, "y\n"},
        {"<details>" + repeated("<span>", 700) + "x</details>y", kClean, ""},
        {repeated("<svg>", 600) + "x" + repeated("</svg>", 600) + "y", kClean, "y\n"},
        {repeated("<ul><li>", 300) + "a", kClean, std::string(40, ' ') + "* a\n"},
    });
}

}  // namespace

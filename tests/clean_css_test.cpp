// The clean mode's style sheets through the conversion call: each selector
// form, the cascade, visibility's inheritance, block and inline values,
// media queries and sheets that try to break the reader, as <style> blocks
// and style attributes of the page; each case cut into buffers of several
// sizes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "clean_cases.h"
#include "css/css_media.h"
#include "css/css_reader.h"
#include "css/css_sheet.h"

namespace {

// Options left out of the initializer keep their defaults, so a case run with this differs from a
// default run in the clean mode alone.
const RunOptions kClean{.clean_mode = 1};
// Run with this, style blocks and style attributes both lose their effect: the last two cascade
// cases hide text by one and by the other, and expect it to stay.
const RunOptions kNoCss{.clean_mode = 1, .no_css = 1};

// A page of one style block and a body.
std::string
page(const std::string& sheet, const std::string& body)
{
    // No html or body tag is written here, so selectors such as `html body .z` and `:root .z`
    // match only if the converter supplies those ancestors itself. A case that wants a real body
    // tag puts it in its own body text.
    return "<style>" + sheet + "</style>" + body;
}

// Builds the long inputs and their expected outputs alike, so that both sides of a case follow
// from the same count. A count of zero gives an empty string.
std::string
repeated(const std::string& piece, size_t count)
{
    std::string out;
    // Some callers ask for about a megabyte, such as 350000 copies of three bytes; reserving first
    // saves the string from growing step by step.
    out.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        out += piece;
    return out;
}

// The output tells which elements a selector matched: "out" alone means the first paragraph or its
// div was hidden, "in" alone the second paragraph, an empty output both, and "in" with "out"
// neither.
TEST(CleanCss, EachSelectorFormHidesWhatItMatches)
{
    // The div carries an id and two classes and its paragraph a third class, so one body serves
    // type, id, class, attribute and ancestor selectors. The second paragraph stands outside the
    // div and shows when a selector reaches too far.
    const std::string kBody = "<div id=\"a\" class=\"x y\"><p class=\"z\">in</p></div><p>out</p>";
    // Ids and classes compare by case: `#A` misses id "a", and `[class=Z]` misses "z" until the
    // `i` flag is given. `[class^="x "]` needs the whole value "x y", not its separate words.
    // `:hover` is plainly false, so `p:not(:hover)` hides both paragraphs. In the last case the
    // style text holds one backslash, which makes the colon part of the class name `z:q`.
    check_clean_cases({
        {page("p{display:none}", kBody), kClean, ""},
        {page("*{display:none}", kBody), kClean, ""},
        {page(".z{display:none}", kBody), kClean, "out\n"},
        {page(".y{display:none}", kBody), kClean, "out\n"},
        {page(".x.y{display:none}", kBody), kClean, "out\n"},
        {page(".x.q{display:none}", kBody), kClean, "in\n\nout\n"},
        {page("#a{display:none}", kBody), kClean, "out\n"},
        {page("div#a.x{display:none}", kBody), kClean, "out\n"},
        {page("#A{display:none}", kBody), kClean, "in\n\nout\n"},
        {page("[id]{display:none}", kBody), kClean, "out\n"},
        {page("[class=z]{display:none}", kBody), kClean, "out\n"},
        {page("[class~=y]{display:none}", kBody), kClean, "out\n"},
        {page("[class^=\"x \"]{display:none}", kBody), kClean, "out\n"},
        {page("[class$=y]{display:none}", kBody), kClean, "out\n"},
        {page("[class*=\" y\"]{display:none}", kBody), kClean, "out\n"},
        {page("[id|=a]{display:none}", kBody), kClean, "out\n"},
        {page("[class=Z i]{display:none}", kBody), kClean, "out\n"},
        {page("[class=Z]{display:none}", kBody), kClean, "in\n\nout\n"},
        {page("div p{display:none}", kBody), kClean, "out\n"},
        {page("div>p{display:none}", kBody), kClean, "out\n"},
        {page("body>p{display:none}", "<body>" + kBody), kClean, "in\n"},
        {page("section p{display:none}", kBody), kClean, "in\n\nout\n"},
        {page("html body .z{display:none}", kBody), kClean, "out\n"},
        {page(":root .z{display:none}", kBody), kClean, "out\n"},
        {page("b, .z{display:none}", kBody), kClean, "out\n"},
        {page("p:not(.z){display:none}", kBody), kClean, "in\n"},
        {page(":is(#a, .q) p{display:none}", kBody), kClean, "out\n"},
        {page(":where(.x) > :is(p){display:none}", kBody), kClean, "out\n"},
        {page("p:not(:hover){display:none}", kBody), kClean, ""},
        {page(".z\\:q{display:none}", "<p class=\"z:q\">gone</p><p>kept</p>"), kClean, "kept\n"},
    });
}

// A page repeats its class values: each is matched as it stands, whatever
// the values before it, their first and last bytes alike or not.
TEST(CleanCss, RepeatedClassValuesAreMatchedAsTheyStand)
{
    // Seventy bytes put the one class that differs at the far end of a long value: the two values
    // built from this have the same length and differ in their last byte.
    const std::string kLong = repeated("w", 70);
    // The first three values have equal length and equal first and last eight bytes; only the
    // middle letter tells them apart. An answer kept for a repeated class value must not cover its
    // ancestors: in `.q .x` both paragraphs have class "x", yet only the one inside `.q` is
    // hidden. The value with forty copies of `x` checks that duplicates still match.
    check_clean_cases({
        {page(".x{display:none}",
              "<p class=\"aaaaaaaa y bbbbbbbb\">a</p><p class=\"aaaaaaaa x bbbbbbbb\">b</p>"
              "<p class=\"aaaaaaaa y bbbbbbbb\">c</p>"),
         kClean, "a\n\nc\n"},
        {page(".aaaaaaa1{display:none}", "<p class=\"aaaaaaa2 bbbbbbb\">a</p><p class=\"aaaaaaa1 bbbbbbb\">b</p>"),
         kClean, "a\n"},
        {page(".ab{display:none}", "<p class=ab>a</p><p class=ac>b</p><p class=ab>c</p>"), kClean, "b\n"},
        {page(".q .x{display:none}", "<div class=q><p class=x>a</p></div><p class=x>b</p>"), kClean, "b\n"},
        {page(".x{display:none}", "<p class=\"" + kLong + " x\">a</p><p class=\"" + kLong + " y\">b</p>"), kClean,
         "b\n"},
        {page(".x{display:none}", "<p class=\"" + repeated("x ", 40) + "\">a</p><p>b</p>"), kClean, "b\n"},
        {page("#i .x{display:none}",
              "<div id=i><p class=x>a</p></div><p class=x>b</p><div id=j><p class=x>c</p></div>"),
         kClean, "b\n\nc\n"},
    });
}

// A selector that would need later input is treated as matching nothing, so text stays when the
// answer is in doubt. Dropping one selector differs from dropping its whole rule, and the cases
// pin down both.
TEST(CleanCss, SelectorsTheStreamCannotAnswerMatchNothing)
{
    // In a browser `p:last-child` would hide "next" and `p:not(:last-child)` would hide "in"; with
    // this body either mistake shows as a missing line.
    const std::string kBody = "<div><p class=\"z\">in</p><p>next</p></div>";
    // Compare `p:not(:last-child)` with `p:not(:hover)` in the first test: the negation of a false
    // test holds, but the negation of one that has no answer yet must not, or "in" would vanish.
    // The block that is never closed ends with its sheet and still counts.
    check_clean_cases({
        {page("p:hover{display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("p:focus,p:checked{display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("div:has(p){display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("p::before{display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("[data-x]{display:none}", kBody), kClean, "in\n\nnext\n"},
        // What needs the elements after one: the stream has not read them.
        {page("p:last-child{display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("p:only-child,p:only-of-type,p:last-of-type{display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("p:nth-last-child(1),p:nth-last-of-type(1){display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("div:empty, p:not(:last-child){display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("p:nth-child(2 of .z){display:none}", kBody), kClean, "in\n\nnext\n"},
        // The others of the list still count; a list that is not valid
        // drops the rule.
        {page("p:hover, .z{display:none}", kBody), kClean, "next\n"},
        {page("p!, .z{display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("p{display:none", kBody), kClean, ""},
    });
}

// What comes before an element decides these at its start tag: the
// siblings before it, its place among them, its own attributes.
TEST(CleanCss, SiblingsAndPositionsDecideAtTheStartTag)
{
    const std::string kBody = "<div><p class=\"z\">in</p><p>next</p></div>";
    // The li end tags are left out on purpose: each new li must close the one before it, or the
    // items would nest and each would be counted as a first child.
    const std::string kList = "<ul><li>a<li>b<li>c<li>d<li>e</ul>";
    // The paragraphs are children 2, 4 and 5 but first, second and third of their type, so
    // counting by child and counting by type give different answers.
    const std::string kMixed = "<div><h2>t</h2><p>a</p><b>x</b><p>b</p><p>c</p></div>";
    // Positions start at 1 and n at 0. `3n - 1` gives -1, 2, 5 and hides b and e; `-n+2` gives 2,
    // 1, 0 and hides a and b; `0n+0` names no element. With `2n+` the broken argument takes the
    // whole rule along, so the plain `li` after the comma hides nothing, while `2 of li` loses
    // just its own selector and `li` still empties the list.
    check_clean_cases({
        {page(".z+p{display:none}", kBody), kClean, "in\n"},
        {page(".z~p{display:none}", kBody), kClean, "in\n"},
        {page("p+.z,p~.z{display:none}", kBody), kClean, "in\n\nnext\n"},
        {page("p:first-child{display:none}", kBody), kClean, "next\n"},
        {page("p:not(:first-child){display:none}", kBody), kClean, "in\n"},
        {page("li:nth-child(2n+1){display:none}", kList), kClean, "* b\n* d\n"},
        {page("li:nth-child(odd){display:none}", kList), kClean, "* b\n* d\n"},
        {page("li:nth-child(EVEN){display:none}", kList), kClean, "* a\n* c\n* e\n"},
        {page("li:nth-child(-n+2){display:none}", kList), kClean, "* c\n* d\n* e\n"},
        {page("li:nth-child(n+4){display:none}", kList), kClean, "* a\n* b\n* c\n"},
        {page("li:nth-child( 3 ){display:none}", kList), kClean, "* a\n* b\n* d\n* e\n"},
        {page("li:nth-child(3n - 1){display:none}", kList), kClean, "* a\n* c\n* d\n"},
        {page("li:nth-child(0n+0){display:none}", kList), kClean, "* a\n* b\n* c\n* d\n* e\n"},
        // An argument that is no An+B drops the rule, and `of S` is left
        // out.
        {page("li:nth-child(x), li{display:none}", kList), kClean, "* a\n* b\n* c\n* d\n* e\n"},
        {page("li:nth-child(2n+), li{display:none}", kList), kClean, "* a\n* b\n* c\n* d\n* e\n"},
        {page("li:nth-child(2 of li), li{display:none}", kList), kClean, ""},
        {page("p:nth-of-type(2){display:none}", kMixed), kClean, "t\n\na\n\nx\n\nc\n"},
        {page("p:first-of-type{display:none}", kMixed), kClean, "t\n\nx\n\nb\n\nc\n"},
        {page("h2+p{display:none}", kMixed), kClean, "t\n\nx\n\nb\n\nc\n"},
        {page("h2~p{display:none}", kMixed), kClean, "t\n\nx\n"},
        {page("b+p+p{display:none}", kMixed), kClean, "t\n\na\n\nx\n\nb\n"},
        // A phrase element's children are not its siblings.
        {page("b~i{display:none}", "<p><b>x<i>in</i></b><i>after</i></p>"), kClean, "xin\n"},
        // The siblings of an ancestor.
        {page("h2+div p{display:none}", "<h2>t</h2><div><p>in</p></div><div><p>two</p></div>"), kClean, "t\n\ntwo\n"},
        {page(":is(h2+div) p{display:none}", "<h2>t</h2><div><p>in</p></div>"), kClean, "t\n"},
        // Elements the table does not know are siblings too.
        {page(".c~p{display:none}", "<div><x-box class=c></x-box><p>gone</p></div>end"), kClean, "end\n"},
        {page("h2+p{display:none}", "<h2>t</h2><x-y></x-y><p>kept</p>"), kClean, "t\n\nkept\n"},
        // A sibling of an element that has closed is not one of the next's
        // children.
        {page("h2~p{display:none}", "<div><h2>t</h2></div><div><p>kept</p></div>"), kClean, "t\n\nkept\n"},
    });
}

// The record keeps the nearest siblings alone: `+` and `~` see those,
// positions are counted past them; a long list or a deep page stays in
// bounded memory.
TEST(CleanCss, TheRecordOfSiblingsIsBounded)
{
    // Under `p+p` each paragraph but the first has a p right before it, so 5000 siblings must
    // shrink to a single line of output.
    const std::string kMany = repeated("<p>x</p>", 5000);
    // The bound shows in the pair with `h2~p`: with seven i elements between, the h2 is the eighth
    // sibling back and is still found; with eight it is the ninth and forgotten, so the paragraph
    // stays. Changing the size of the record changes these two cases. Counts do not share the
    // limit: item 3000 is found, and so is the second p behind twenty b elements.
    check_clean_cases({
        {page("li:nth-child(3000){display:none}", "<ul>" + repeated("<li>a", 2999) + "<li>gone<li>b</ul>"), kClean,
         repeated("* a\n", 2999) + "* b\n"},
        {page("p:first-of-type{display:none}", "<div>" + repeated("<b>x</b>", 50) + "<p>gone</p><p>kept</p></div>"),
         kClean, repeated("x", 50) + "\n\nkept\n"},
        {page("h2~p{display:none}", "<h2>t</h2>" + repeated("<i>i</i>", 7) + "<p>gone</p>"), kClean, "t\n\niiiiiii\n"},
        {page("h2~p{display:none}", "<h2>t</h2>" + repeated("<i>i</i>", 8) + "<p>kept</p>"), kClean,
         "t\n\niiiiiiii\n\nkept\n"},
        {page("p:nth-of-type(2){display:none}", "<div><p>a</p>" + repeated("<b>x</b>", 20) + "<p>gone</p></div>"),
         kClean, "a\n\n" + repeated("x", 20) + "\n"},
        {page("p:nth-of-type(1000){display:none}", "<div>" + repeated("<p>a</p><b>x</b>", 999) + "<p>gone</p></div>"),
         kClean, repeated("a\n\nx\n\n", 998) + "a\n\nx\n"},
        {page("p+p{display:none}", kMany), kClean, "x\n"},
        {page("div:first-child~div{display:none}", repeated("<div>", 500) + "x" + repeated("</div><div>y", 3)), kClean,
         "x\n"},
    });
}

// These states come from the markup as it was sent, since nobody clicks in a conversion.
TEST(CleanCss, CheckedDisabledAndDefaultAreTheAttributes)
{
    // The usual tab switch without script: an unchecked input hides the first variant and a
    // checked one the second, so exactly one of the two blocks should be left in each case.
    const std::string kSwitch = ".sel:not(:checked)~.mjs,.sel:checked~.cjs{display:none}";
    // Presence decides, not the value or the letter case: `CHECKED=""` counts as checked. The
    // attribute also counts on elements where HTML gives it no meaning, so `<p disabled>` is
    // `:disabled` here and escapes `p:not(:disabled)`. Hiding a disabled fieldset takes its
    // contents along.
    check_clean_cases({
        {page(kSwitch,
              "<div><input class=sel type=checkbox><pre class=mjs>import</pre><pre class=cjs>require</pre></div>"),
         kClean, "require\n"},
        {page(kSwitch,
              "<div><input class=sel type=checkbox checked><pre class=mjs>import</pre><pre "
              "class=cjs>require</pre></div>"),
         kClean, "import\n"},
        {page(kSwitch,
              "<div><input class=sel CHECKED=\"\"><pre class=mjs>import</pre><pre class=cjs>require</pre></div>"),
         kClean, "import\n"},
        {page("#r1:checked+.a,#r2:checked~.b{display:none}",
              "<input type=radio id=r1 name=v><input type=radio id=r2 name=v checked><p class=a>one</p><p "
              "class=b>two</p>"),
         kClean, "one\n"},
        {page("option:checked{display:none}", "<select><option>a<option selected>b</select>"), kClean, "a\n"},
        {page("option:default{display:none}", "<select><option>a<option selected>b</select>"), kClean, "a\n"},
        {page(":disabled{display:none}", "<fieldset disabled><p>gone</p></fieldset><p>kept</p>"), kClean, "kept\n"},
        {page("p:not(:disabled){display:none}", "<p disabled>d</p><p>e</p>"), kClean, "d\n"},
        // The attributes are read without sheets that ask for them too.
        {"<p checked disabled selected>text</p>", kClean, "text\n"},
    });
}

TEST(CleanCss, TheCascadeOrdersRulesBySpecificityOrderAndImportance)
{
    // One element answers to a type, a class and an id selector, so rules of each weight compete
    // for the same display value.
    const std::string kBody = "<p id=\"i\" class=\"c\">text</p>";
    // Weights do not carry over: three classes in `.c.c.c` still lose to one id. `:where(#i)` adds
    // no weight and loses to a later `p`, while `:is(#i)` weighs as an id and beats `.c`. An
    // unknown value is dropped before the cascade, so `display:nonsense` cannot undo an earlier
    // `none`. The style block between two paragraphs affects the second alone: the first was
    // decided at its start tag and is not revisited.
    check_clean_cases({
        {page("p{display:none} p{display:block}", kBody), kClean, "text\n"},
        {page("p{display:block} p{display:none}", kBody), kClean, ""},
        {page(".c{display:none} p{display:block}", kBody), kClean, ""},
        {page("#i{display:block} .c.c.c{display:none}", kBody), kClean, "text\n"},
        {page("p{display:none!important} #i{display:block}", kBody), kClean, ""},
        {page("p{display:none ! important} #i{display:block}", kBody), kClean, ""},
        {page(":where(#i){display:none} p{display:block}", kBody), kClean, "text\n"},
        {page(":is(#i){display:none} .c{display:block}", kBody), kClean, ""},
        {page("p{display:none;display:block}", kBody), kClean, "text\n"},
        {page("p{display:none!important;display:block}", kBody), kClean, ""},
        {page("p{display:none}", "<p style=\"display:block\">text</p>"), kClean, "text\n"},
        {page("p{display:block!important}", "<p style=\"display:none\">text</p>"), kClean, "text\n"},
        {page("p{display:block!important}", "<p style=\"display:none!important\">text</p>"), kClean, ""},
        {page("p{display:none}", "<p>a</p><style>p{display:block}</style><p>b</p>"), kClean, "b\n"},
        {page("p{display:nonsense} p{display:none}", kBody), kClean, ""},
        {page("p{display:none} p{display:nonsense}", kBody), kClean, ""},
        {page("p{color:red;display:none;margin:0}", kBody), kClean, ""},
        {page("p{display:none}", kBody), kNoCss, "text\n"},
        {"<p style=\"display:none\">a</p>b", kNoCss, "a\n\nb\n"},
    });
}

// Unlike `display:none`, a hidden visibility does not cut off the subtree: a descendant that sets
// `visible` comes back, so the elements inside must still be read and styled.
TEST(CleanCss, VisibilityIsInherited)
{
    // In the first case the em is the sole visible part of the div, and "c" still stands as a
    // block of its own before "f". A hidden list loses its markers with its text, and `collapse`
    // hides a span and the image inside it just as `hidden` does.
    check_clean_cases({
        {"<div style=\"visibility:hidden\">a<p>b<em style=\"visibility:visible\">c</em>d</p>e</div>f", kClean,
         "c\n\nf\n"},
        {page(".h{visibility:hidden}", "<ul class=\"h\"><li>a<li>b</ul>c"), kClean, "c\n"},
        {page(".h{visibility:collapse}", "x<span class=\"h\">a<img alt=\"pic\">b</span>y"), kClean, "xy\n"},
        {page(".h{visibility:hidden} .v{visibility:visible}", "<div class=\"h\"><div class=\"v\">a</div>b</div>"),
         kClean, "a\n"},
    });
}

// Line breaks follow the computed display value rather than the tag: a span can break the line and
// a div can lose its breaks.
TEST(CleanCss, BlockAndInlineValuesPlaceTheBox)
{
    // A span made a `list-item` gets its own line but no "* " marker, and an li made `inline`
    // loses both marker and line. A block made by CSS from an inline element parts lines with one
    // line end, not with the blank line a paragraph brings. Children of a `flex` or `grid` box
    // each take a line, but those of `inline flex` run together as "onetwo".
    check_clean_cases({
        {page(".v{display:block}", "<h1>core<span class=\"v\">1.95.0</span></h1>"), kClean, "core\n1.95.0\n"},
        {page("a{display:block}", "<p><a>6</a>pub</p>"), kClean, "6\npub\n"},
        {page("span{display:list-item}", "a<span>b</span>c"), kClean, "a\nb\nc\n"},
        {page("span{display:table-row}", "a<span>b</span>c"), kClean, "a\nb\nc\n"},
        {page("span{display:inline-block}", "a<span>b</span>c"), kClean, "abc\n"},
        {page("li{display:inline}", "<ul><li>a<li>b</ul>"), kClean, "ab\n"},
        {page("div{display:inline-block}", "x<div>a</div><div>b</div>y"), kClean, "xaby\n"},
        {page("p{display:contents}", "x<p>a</p>y"), kClean, "xay\n"},
        {page("nav{display:flex}", "<nav><a>one</a><a>two</a></nav>"), kClean, "one\ntwo\n"},
        {page("nav{display:grid}", "<nav><span>one</span><span>two</span></nav>"), kClean, "one\ntwo\n"},
        {page("nav{display:block flex}", "<nav><b>one</b><b>two</b></nav>"), kClean, "one\ntwo\n"},
        {page("nav{display:inline flex}", "<nav><b>one</b><b>two</b></nav>"), kClean, "onetwo\n"},
        {page("span{display:table-cell}", "a<span>b</span>c"), kClean, "a\nb\nc\n"},
    });
}

// A float and an absolutely placed box are blocks; an inline block keeps
// its place in the line and drops the white space at its inner edges; a
// block value makes a block of any element, a void one included.
TEST(CleanCss, FloatsPositionsAndInlineBlocksAreBoxedAsInABrowser)
{
    // Float and position values go through the cascade as well: `float:none` in a later rule and
    // `position:static` in the style attribute put the text back in the line. `display:none` wins
    // over a float. For inline blocks the spaces outside the tags stay and the inner ones go, so
    // "a <span> b </span> c" has single spaces, whereas the plain span around " e " keeps its own.
    check_clean_cases({
        {"a<span style=\"float:left\">b</span>c<span style=\"float: none\">d</span>e", kClean, "a\nb\ncde\n"},
        {"a<span style=\"position:absolute\">b</span>c<i style=\"position:fixed\">d</i>e", kClean, "a\nb\nc\nd\ne\n"},
        {"a<span style=\"position:relative\">b</span>c<span style=\"position:sticky\">d</span>", kClean, "abcd\n"},
        {page(".f{float:right}.n{float:none}", "a<b class=f>b</b>c<b class=\"f n\">d</b>e"), kClean, "a\nb\ncde\n"},
        {page(".p{position:absolute}", "a<b class=p style=\"position:static\">b</b>c<b class=p>d</b>e"), kClean,
         "abc\nd\ne\n"},
        {page(".f{float:left}", "a<b class=f style=\"display:none\">b</b>c"), kClean, "ac\n"},
        {"a<span style=\"display:inline-block\"> b </span>c", kClean, "abc\n"},
        {"a <span style=\"display:inline-block\"> b </span> c", kClean, "a b c\n"},
        {"a<div style=\"display:inline-flex\"> b  c </div>d<span> e </span>f", kClean, "ab cd e f\n"},
        {"a<canvas style=\"display:block\">no canvas</canvas>b", kClean, "a\nb\n"},
        {"a<img alt=I style=\"display:block\">b<button style=\"display:block\">B</button>c", kClean,
         "a\n[I]\nb\nB\nc\n"},
    });
}

// Elements the layout places as text are styled all the same.
TEST(CleanCss, SheetsStyleLabelsInputsAndRuby)
{
    // An input has no text to show, so its block value is visible only as the line end between "b"
    // and "c". Hiding rt leaves the parentheses of the rp elements behind as "()", because each
    // part of a ruby is styled for itself.
    check_clean_cases({
        {"a<label style=\"display:none\">L</label>b<input style=\"display:block\">c", kClean, "ab\nc\n"},
        {page("label{display:block}rt{display:none}", "a<label>L</label>b<ruby>x<rp>(</rp><rt>y</rt><rp>)</rp></ruby>"),
         kClean, "a\nL\nbx()\n"},
        {page("rp{display:none}", "<ruby>x<rp>(</rp><rt>y</rt><rp>)</rp></ruby>"), kClean, "xy\n"},
        {page("input{display:none}", "a<input>b<p>c</p>"), kClean, "ab\n\nc\n"},
    });
}

// Elements that the sheets make the parts of a table are laid out as the
// table's elements are: a row is a line, its cells parted by the delimiter.
TEST(CleanCss, TablePartsOfCssAreLaidOutAsTables)
{
    // Each class stands for one table part, so the cases can give the roles to div, span, ul, li,
    // p or b and show that the display value, not the tag, makes the table.
    const std::string sheet =
        ".t{display:table}.g{display:table-row-group}.r{display:table-row}"
        ".c{display:table-cell}";
    // Paragraphs inside cells do not break the row: two cells with a p each give "a;b", but two
    // paragraphs within one cell keep their blank line. A table nested in a cell of a real table
    // starts on a new line instead of joining the outer row. In the flex case the container
    // overrules `table-cell`, so the children become lines and no delimiter appears.
    check_clean_cases({
        {page(sheet,
              "<div class=t><div class=r><div class=c><p>a</p></div><div class=c><p>b</p></div></div>"
              "<div class=r><span class=c>c</span><span class=c>d</span></div></div>after"),
         kClean, "a;b\nc;d\n\nafter\n"},
        {page(sheet, "<ul class=t><li class=g><p class=r><b class=c>1</b><b class=c>2</b></ul>"), kClean, "1;2\n"},
        {page(sheet, "<div class=t><div class=r><div class=c><p>one</p><p>two</p></div></div></div>"), kClean,
         "one\n\ntwo\n"},
        {page(sheet,
              "<table><tr><td>a<td><div class=t><div class=r><i class=c>x</i><i class=c>y</i></div>"
              "</div></table>"),
         kClean, "a\nx;y\n"},
        {page(".t{display:table}", "<div class=t>a</div>b"), kClean, "a\n\nb\n"},
        {page("nav{display:flex}.c{display:table-cell}", "<nav><b class=c>one</b><b class=c>two</b></nav>"), kClean,
         "one\ntwo\n"},
    });
}

// Hidden content still has to be followed through HTML's implied end tags; otherwise a hidden
// element without an end tag would swallow the rest of the page.
TEST(CleanCss, AHiddenElementEndsWhereHtmlEndsIt)
{
    // The next p, li or td ends the hidden one before it, and a hidden td leaves no delimiter in
    // front of "kept". A hidden div still closes the open paragraph, hence the blank line between
    // "one" and "two". In the span case the inner end tag must not end the outer hidden span, or
    // "c" would leak out.
    check_clean_cases({
        {page(".h{display:none}", "<p class=\"h\">gone<p>kept"), kClean, "kept\n"},
        {page(".h{display:none}", "<ul><li class=\"h\">gone<li>kept</ul>"), kClean, "* kept\n"},
        {page(".h{display:none}", "<table><tr><td class=\"h\">gone<td>kept</table>"), kClean, "kept\n"},
        {page(".h{display:none}", "<p>one<div class=\"h\">gone</div>two"), kClean, "one\n\ntwo\n"},
        {page(".h{display:none}", "<span class=\"h\">a<span>b</span>c</span>d"), kClean, "d\n"},
    });
}

// Queries are first asked directly, one by one, and then through sheets, where a query that fails
// must skip its block and nothing after it.
TEST(CleanCss, MediaQueriesAreAnsweredForAWideScreen)
{
    struct Row {
        const char* query;
        bool holds;
    };
    // The width rows fix the screen at 1280px: `min-width: 1281px` fails and `max-width: 1280px`
    // holds. An em counts as 16px, so 80em is exactly 1280 and 40em is 640. An unknown type or
    // feature is false. The last two rows belong together: `(color)` holds at a small depth, so
    // the heavily nested form is false because of its depth.
    const Row kRows[] = {
        {"", true},
        {"all", true},
        {"screen", true},
        {"SCREEN", true},
        {"print", false},
        {"not print", true},
        {"only screen", true},
        {"print, screen", true},
        {"speech", false},
        {"nonsense", false},
        {"(min-width: 600px)", true},
        {"(min-width: 1281px)", false},
        {"(max-width: 1280px)", true},
        {"(max-width: 40em)", false},
        {"(min-width: 80em)", true},
        {"screen and (max-width: 768px)", false},
        {"screen and (min-width: 768px)", true},
        {"not screen and (max-width: 768px)", true},
        {"(width >= 600px)", true},
        {"(width < 600px)", false},
        {"(400px <= width <= 1400px)", true},
        {"(prefers-color-scheme: light)", true},
        {"(prefers-color-scheme: dark)", false},
        {"(prefers-reduced-motion: reduce)", false},
        {"(orientation: landscape)", true},
        {"(hover: hover)", true},
        {"(unknown-feature: 1)", false},
        {"(min-width: 600px) or (max-width: 100px)", true},
        {"(max-width: 600px), print", false},
        {"((((((((((((((((((((color))))))))))))))))))))", false},
        {"not (not (color))", true},
    };
    // The query is printed on failure, since the two booleans alone would not tell which row went
    // wrong; EXPECT lets the remaining rows run.
    for (const Row& row : kRows)
        EXPECT_EQ(media_matches(row.query), row.holds) << row.query;
    // The rule for b after the failed `@media` block must still count, which shows that the
    // block's end was found. `@layer` contents apply as ordinary rules, and the `from` block of
    // `@keyframes` must not be read as a rule. A media attribute on the style element governs its
    // sheet in the same way as `@media`.
    check_clean_cases({
        {page("@media print{p{display:none}}", "<p>a"), kClean, "a\n"},
        {page("@media screen{p{display:none}}", "<p>a"), kClean, ""},
        {page("@media (max-width:600px){p{display:none}} b{display:none}", "<p>a<b>b</b>"), kClean, "a\n"},
        {page("@media screen{@media print{p{display:none}}}p{color:red}", "<p>a"), kClean, "a\n"},
        {page("@supports (display:grid){p{display:none}}", "<p>a"), kClean, ""},
        {page("@supports not (display:grid){p{display:none}}", "<p>a"), kClean, "a\n"},
        {page("@layer base{p{display:none}}", "<p>a"), kClean, ""},
        {page("@font-face{font-family:x}@keyframes k{from{display:none}}", "<p>a"), kClean, "a\n"},
        {"<style media=\"print\">p{display:none}</style><p>a", kClean, "a\n"},
        {"<style media=\"screen and (min-width:100px)\">p{display:none}</style><p>a<b>b</b>", kClean, ""},
    });
}

TEST(CleanCss, HostileSheetsCostBoundedWorkAndLoseNothingElse)
{
    const std::string kBody = "<p class=\"z\">in</p><p>out</p>";
    // An unclosed comment swallows the sheet from there on, but rules before it hold. A brace
    // inside a string does not close the block, and a string cut at a line end lets the next
    // declaration count. Stray closing braces and the `<!--` and `-->` marks are passed over, and
    // the nested braces in `.a{x:y{z}}` are matched so that `.z` is read as a new rule.
    check_clean_cases({
        {page("/* never closed .z{display:none}", kBody), kClean, "in\n\nout\n"},
        {page(".z{display:none} /* never closed", kBody), kClean, "out\n"},
        // A string that a line end cuts short spoils the prelude it is in:
        // the block after it is that rule's, dropped with it.
        {page("p[class=\"z]{display:none}\n.z{display:none}", kBody), kClean, "in\n\nout\n"},
        {page("p{content:\"}\";display:none}", kBody), kClean, ""},
        {page("p{content:'never closed\n;display:none}", kBody), kClean, ""},
        {page("} } .z{display:none}", kBody), kClean, "out\n"},
        {page("<!-- .z{display:none} -->", kBody), kClean, "out\n"},
        {page("@import url(x.css); .z{display:none}", kBody), kClean, "out\n"},
        {page("@media screen{.z{display:none}", kBody), kClean, "out\n"},
        {page(".z{display:none}}}}} p{display:none}", kBody), kClean, ""},
        {page(".a{x:y{z}} .z{display:none}", kBody), kClean, "out\n"},
        {page("\\", kBody), kClean, "in\n\nout\n"},
    });
}

// Whatever happens to a sheet of this size, the page text outside the hidden paragraph must come
// through. Where the outcome is fixed, a separate check states it exactly.
TEST(CleanCss, HugeAndDeepSheetsAreBounded)
{
    const std::string kBody = "<p class=\"z\">in</p><p>out</p>";
    // One rule of a megabyte: a selector past the bound drops the rule.
    std::string huge_selector = repeated(".a ", 350000) + ".z{display:none}";
    // A megabyte of declarations in one block: the last one counts.
    std::string huge_block = ".z{" + repeated("color:red;", 100000) + "display:none}";
    // Ten thousand negations are an even number and cancel out, leaving `p.q`, which nothing on
    // the page matches. Dropping the selector and evaluating it in full therefore give the same
    // text, and the case is about surviving the depth.
    std::string deep_not = std::string("p") + repeated(":not(", 10000) + ".q" + repeated(")", 10000) + "{display:none}";
    std::string deep_media = repeated("@media screen{", 10000) + ".z{display:none}" + repeated("}", 10000);
    // None of the numbered rules matches anything in the body; they are there to use up room
    // before the one rule that does.
    std::string many_rules;
    for (int i = 0; i < 10000; ++i)
        many_rules += ".r" + std::to_string(i) + " .s" + std::to_string(i) + "{display:none;color:red}\n";
    // Placed last, so that "in" disappears only if the sheet was kept and used to its end.
    many_rules += ".z{display:none}";
    for (const std::string& sheet : {huge_selector, huge_block, deep_not, deep_media, many_rules}) {
        // Called directly instead of through `check_clean_cases`, because a case there has one
        // expected text and here two are accepted.
        std::string out = convert_text(page(sheet, kBody), kClean, Scanner::fast, 4096);
        // Either the bound dropped the `.z` rule and both lines stay, or it was applied and "in"
        // is gone; losing "out" or adding sheet text fails. EXPECT_TRUE does not show the compared
        // strings, so the output is printed by hand.
        EXPECT_TRUE(out == with_crlf("in\n\nout\n") || out == with_crlf("out\n")) << visible(out);
    }
    // A hundred thousand declarations in one block are no reason to drop it: the final
    // `display:none` must still be reached.
    EXPECT_EQ(convert_text(page(huge_block, kBody), kClean, Scanner::fast, 4096), with_crlf("out\n"));
    // Past the bound of kept rules the sheets are set aside.
    EXPECT_EQ(convert_text(page(many_rules, kBody), kClean, Scanner::fast, 4096), with_crlf("in\n\nout\n"));
    // The last tenth of the text is about a thousand rules of 38 bytes each, with the `.z` rule
    // still at the end. It shows that the amount of rules set the full sheet aside, not their
    // form.
    std::string kept_rules = many_rules.substr(many_rules.size() * 9 / 10);
    // The cut may fall inside a rule, so the text up to the first line end goes and the sheet
    // starts at a whole rule.
    kept_rules = kept_rules.substr(kept_rules.find('\n') + 1);
    EXPECT_EQ(convert_text(page(kept_rules, kBody), kClean, Scanner::fast, 4096), with_crlf("out\n"));
    // Pins the exact result for the nested negations, where the loop above would also have
    // accepted a hidden "in".
    EXPECT_EQ(convert_text(page(deep_not, kBody), kClean, Scanner::fast, 4096), with_crlf("in\n\nout\n"));
}

// A sheet's tests are trimmed to what they hold once it is read; a run
// appended after that, and runs that cross a block, keep every test.
TEST(CleanCss, TrimmedTestsKeepTheirPlacesAndTakeMore)
{
    // Numbers the tests of a run upwards from a mark, so a test that ends up in the wrong place,
    // or is lost, shows by its value.
    auto run_of = [](size_t size, uint32_t mark) {
        std::vector<SelectorTest> run(size);
        for (size_t i = 0; i < size; ++i)
            run[i].first = mark + static_cast<uint32_t>(i);
        return run;
    };
    TestArena tests;
    std::vector<std::pair<size_t, std::vector<SelectorTest>>> appended;
    // The first two runs together hold `kBlock` + 2 tests, more than one block. Trimming after
    // each append makes the following append work on an arena that has already been trimmed.
    for (size_t size : {size_t{3}, TestArena::kBlock - 1, size_t{5}, size_t{1}}) {
        // Marks of 0, 10000, 20000 and 30000 keep the runs apart as long as a run is shorter than
        // 10000 tests.
        std::vector<SelectorTest> run = run_of(size, static_cast<uint32_t>(appended.size() * 10000));
        // The start that `append` returns is the sole handle to the run; a copy of the run is
        // stored beside it for the comparison below.
        appended.emplace_back(tests.append(run), run);
        tests.trim();
    }
    // A run longer than a block is refused, not split. Asking before the comparison also shows
    // that the refusal leaves the earlier runs as they were.
    EXPECT_EQ(tests.append(run_of(TestArena::kBlock + 1, 0)), TestArena::kNoRoom);
    // Checked after the last trim, so a start handed out early must still be good after the later
    // appends and trims. A run is read at consecutive places from its start, also when blocks were
    // crossed in between.
    for (const auto& [start, run] : appended) {
        for (size_t i = 0; i < run.size(); ++i)
            ASSERT_EQ(tests[start + i].first, run[i].first) << start << " + " << i;
    }
}

TEST(CleanCss, AnOpenStackPastItsBoundLeavesTheSheetsAside)
{
    // The 3000 divs are never closed, so they are still open when the paragraph arrives.
    std::string deep = page(".z{display:none}", repeated("<div>", 3000) + "<p class=\"z\">in</p>out");
    std::string out = convert_text(deep, kClean, Scanner::fast, 4096);
    // Whether "in" is hidden is left open; what counts is that the text after the deep part is not
    // lost.
    EXPECT_NE(out.find("out"), std::string::npos);
}

TEST(CleanCss, TheReaderTakesImportsBeforeRulesOnly)
{
    // Records the imports in the order the reader reports them. The bar keeps address and media
    // apart, so an import without media still shows as "a.css|".
    struct Imports : ImportTaker {
        std::vector<std::string> taken;
        void take_import(std::string_view address, std::string_view media) override
        {
            // Copies both views into an owned string, so the record does not depend on the buffers
            // behind them.
            taken.push_back(std::string(address) + "|" + std::string(media));
        }
    };
    StyleSheet sheet;
    Imports imports;
    CssReader reader;
    // The reader is given the sheet and the taker before any text; both are declared ahead of it
    // and live until the checks are done.
    start_css(reader, sheet, &imports);
    std::string text =
        "@charset \"utf-8\"; @import url(\"a.css\"); @import 'b.css' print; @import url(c.css) "
        "layer(x) screen;\np{display:none} @import \"late.css\";";
    // The reader takes unsigned bytes and a length, hence the cast.
    read_css(reader, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    finish_css(reader);
    // `@charset` does not end the stretch in which imports are taken, but the first rule does, so
    // "late.css" is missing. Quoted, bare and `url()` addresses come out alike, and `layer(x)` is
    // not passed on as part of the media.
    EXPECT_EQ(imports.taken, (std::vector<std::string>{"a.css|", "b.css|print", "c.css|screen"}));
    // The p rule is the one rule: neither the imports nor the late `@import` leaves an entry in
    // the sheet.
    EXPECT_EQ(sheet.rules.size(), 1U);
}

}  // namespace

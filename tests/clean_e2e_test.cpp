// The clean mode through the real binary: the option in each of its forms,
// typed at the prompt and combined with the others, two files in one run,
// the exact mode of the same page, and real pages with their expected text
// (tests/fixtures/clean/, see its README.md).
#include "e2e_harness.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clean = EndToEnd;

// A page with a bit of everything the clean mode reads: a title with a
// reference, a style and a script, a heading in UTF-8, a paragraph with a
// no-break space and a dash, a list, a table and links.
const std::string kPage =
    "<html><head><title>A &amp; B</title><style>p { color: red }</style><script>var x = 1;</script></head>"
    "<body><h1>Caf\xC3\xA9</h1><p>One&nbsp;two &mdash; three four five six seven eight nine ten</p>"
    "<ul><li>first item of a list that wraps<li>b</ul><table><tr><td>x<td>y</table>"
    "<a href=\"http://x.org/a\">link</a> <a href=\"/rel\">rel</a></body></html>\n";

const std::string kPageText =
    "A & B\r\n\r\nCafe\r\n\r\nOne two - three four five six seven eight nine ten\r\n\r\n"
    "* first item of a list that wraps\r\n* b\r\n\r\nx;y\r\n\r\nlink rel\r\n";

TEST_F(Clean, PageGivesItsTextAndTheUsualConsole)
{
    write_input("page.htm", kPage);
    RunResult r = run({"page.htm", "/clean"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "working...\nCreated ascii file page.txt\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("page.txt"), kPageText);
}

TEST_F(Clean, EveryFormOfTheOptionSwitchesItOn)
{
    write_input("page.htm", kPage);
    for (const char* option : {"/clean", "/c", "-c", "/CLEAN", "-clean", "--clean", "/copy", "-cp", "/Cx"}) {
        SCOPED_TRACE(option);
        RunResult r = run({"page.htm", option});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, created("page.txt"));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("page.txt"), kPageText);
    }
}

TEST_F(Clean, TypedAtThePrompt)
{
    write_input("page.htm", kPage);
    RunResult r = run({}, "page.htm /clean\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "html filename: " + created("page.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("page.txt"), kPageText);
}

TEST_F(Clean, CombinedWithTheOtherOptions)
{
    write_input("page.htm", kPage);
    struct Case {
        std::vector<std::string> args;
        std::string text;
    };
    const Case cases[] = {
        {{"page.htm", "/clean", "/len=30"},
         "A & B\r\n\r\nCafe\r\n\r\nOne two - three four five six\r\nseven eight nine ten\r\n\r\n"
         "* first item of a list that\r\n  wraps\r\n* b\r\n\r\nx;y\r\n\r\nlink rel\r\n"},
        {{"page.htm", "/del=tab", "--clean"},
         "A & B\r\n\r\nCafe\r\n\r\nOne two - three four five six seven eight nine ten\r\n\r\n"
         "* first item of a list that wraps\r\n* b\r\n\r\nx\ty\r\n\r\nlink rel\r\n"},
        {{"page.htm", "/url", "-c"},
         "A & B\r\n\r\nCafe\r\n\r\nOne two - three four five six seven eight nine ten\r\n\r\n"
         "* first item of a list that wraps\r\n* b\r\n\r\nx;y\r\n\r\nlink <http://x.org/a> rel\r\n"},
        {{"page.htm", "/c", "/url", "/del=|", "/len=30"},
         "A & B\r\n\r\nCafe\r\n\r\nOne two - three four five six\r\nseven eight nine ten\r\n\r\n"
         "* first item of a list that\r\n  wraps\r\n* b\r\n\r\nx|y\r\n\r\nlink <http://x.org/a> rel\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, created("page.txt"));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("page.txt"), c.text);
    }
}

// The first file leaves a table, a list, a preformatted block, a link and
// a script open, and a UTF-8 sequence cut; the second reads as it reads
// alone.
TEST_F(Clean, EachFileOfARunStartsAfresh)
{
    const std::string second = "<td>b</td><li>c\xA9 <i>d</i>\n<p>e</p>";
    write_input("a.htm", "<table><tr><td>a<ul><li>x<pre><a href=http://x/>y\xC3<script>never closed");
    write_input("b.htm", second);
    RunResult both = run({"*.htm", "/clean", "/url"});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.out, created_in_turn({"a.txt", "b.txt"}));
    EXPECT_EQ(read_file("a.txt"), "a\r\n\r\n* x\r\n\r\n  yA <http://x/>\r\n");
    EXPECT_EQ(read_file("b.txt"), "b\r\n* c(C) d\r\n\r\n  e\r\n");

    RunResult alone = run({"b.htm", "/clean", "/url"});
    EXPECT_EQ(alone.status, 0);
    EXPECT_EQ(read_file("b.txt"), "b\r\n* c(C) d\r\n\r\n  e\r\n");
}

// What a browser shows of icons, tables, details, hidden elements and
// blanks, and a preformatted line broken at the line length with its
// warning.
TEST_F(Clean, ShowsWhatABrowserShows)
{
    write_input("nav.htm",
                "<a href=\"/\"><svg class=\"icon\"><use href=\"#home\"></a>Home</a> | <a href=\"/about\">About us</a>"
                "<svg><text>Diagram</text><title>t</title></svg>"
                "<table><tr><td>1<td><td>3<tr><td>a<td></table>"
                "<details><summary>More</summary>hidden</details><ul><li>a<li hidden>b<li>c</ul>"
                "<p>&nbsp;</p><p>&nbsp;x&nbsp;</p><h2>Title<a href=#t>\xC2\xB6</a></h2>"
                "<pre>0123456789ab</pre>");
    RunResult r = run({"nav.htm", "/clean", "/len=10"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "working...Exceedingly long line encountered\n\nCreated ascii file nav.txt\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("nav.txt"),
              "Home |\r\nAbout us\r\nDiagram\r\n\r\n1;;3\r\na;\r\n\r\nMore\r\n\r\n* a\r\n* c\r\n\r\n"
              "x\r\n\r\nTitle\r\n\r\n0123456789\r\nab\r\n");
}

// Data tables as rows and layout tables as their paragraphs, and what a
// browser renders and what it does not, each page through the binary.
TEST_F(Clean, TablesAndWhatABrowserRenders)
{
    struct Case {
        const char* name;
        std::string page;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"data", "<table><tr><td><p>alpha</p></td><td><p>one two</p></td></tr><tr><td>x<br>y<td><ul><li>a<li>b</ul>",
         "alpha;one two\r\nx y;a b\r\n"},
        {"pre", "<table><tr><th>Code</th><td><pre>a = 1\nb = 2\n</pre></td><td>x</td></tr></table>",
         "Code;a = 1\r\nb = 2;x\r\n"},
        {"layout", "<table><tr><td><p>one</p><p>two</p></td></tr><tr><td><p>three</p><td>four</table>",
         "one\r\n\r\ntwo\r\n\r\nthree\r\n\r\n;four\r\n"},
        {"role", "<table role=presentation><tr><td><p>a</p><td><p>b</p></table>", "a\r\n\r\nb\r\n"},
        {"cssgrid",
         "<div style=display:table><p style=display:table-row><b style=display:table-cell>1</b>"
         "<b style=display:table-cell>2</b></p></div>",
         "1;2\r\n"},
        {"media",
         "a<video>v</video><audio>u</audio><object data=x>o</object><iframe>i</iframe><canvas>c</canvas>"
         "<noscript>n</noscript>b",
         "anb\r\n"},
        {"ruby", "<ruby>abc<rp>(</rp><rt>def</rt><rp>)</rp></ruby> <rp>(</rp>", "abc(def) (\r\n"},
        {"svg",
         "a<svg><defs><text>d</text></defs><symbol><text>s</text></symbol><clipPath><text>c</text></clipPath>"
         "<mask><text>m</text></mask><pattern><text>p</text></pattern><marker><text>k</text></marker>"
         "<foreignObject>f</foreignObject></svg>b",
         "afb\r\n"},
        {"endtag", "<p>alpha <svg><font>x</font></em>hidden<circle/></svg> omega</p>", "alpha omega\r\n"},
        {"boxes",
         "a<span style=float:left>b</span>c<span style=position:absolute>d</span>e"
         "<span style=display:inline-block> f </span>g<canvas style=display:block></canvas>h"
         "<label style=display:none>i</label><rt style=display:block>j</rt>",
         "a\r\nb\r\nc\r\nd\r\nefg\r\nh\r\nj\r\n"},
    };
    for (const Case& c : cases)
        write_input(std::string(c.name) + ".htm", c.page);
    RunResult r = run({"*.htm", "/clean"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const Case& c : cases)
        EXPECT_EQ(read_file(std::string(c.name) + ".txt"), c.text) << c.name;
}

// A line in each script that CLDR transforms to Latin, through the binary.
TEST_F(Clean, OtherScriptsAreWrittenInLatinLetters)
{
    write_input("scripts.htm",
                "<ul><li>\u041F\u0440\u0438\u0432\u0435\u0442 \u043C\u0438\u0440"
                "<li>\u0395\u03BB\u03BB\u03B7\u03BD\u03B9\u03BA\u03AC"
                "<li>\u0532\u0561\u0580\u0565\u0582<li>\u10D2\u10D0\u10DB\u10D0\u10E0\u10EF\u10DD\u10D1\u10D0"
                "<li>\u05E9\u05DC\u05D5\u05DD<li>\u0633\u0644\u0627\u0645<li>\u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35"
                "<li>\u092D\u093E\u0930\u0924<li>\u09A2\u09BE\u0995\u09BE<li>\u0A2A\u0A3E\u0A23\u0A40"
                "<li>\u0AAA\u0ABE\u0AA3\u0AC0<li>\u0B15\u0B1F\u0B15<li>\u0BA4\u0BAE\u0BBF\u0BB4\u0BCD"
                "<li>\u0C28\u0C40\u0C30\u0C41<li>\u0CA8\u0CC0\u0CB0\u0CC1<li>\u0D15\u0D47\u0D30\u0D33\u0D02"
                "<li>\uD55C\uAD6D\uC5B4<li>\u3072\u3089\u304C\u306A<li>\u30C6\u30EC\u30D3"
                "<li>\u65E5\u672C\u8A9E<li>\u1230\u120B\u121D</ul>");
    RunResult r = run({"scripts.htm", "/clean"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("scripts.txt"),
              "* Privet mir\r\n* Ellenika\r\n* Barew\r\n* gamarjoba\r\n* slwm\r\n* slam\r\n* swasdi\r\n"
              "* bhaarata\r\n* dhaakaa\r\n* paanai\r\n* paanai\r\n* kataka\r\n* tamaila\r\n* nairau\r\n"
              "* nairau\r\n* kaeralam\r\n* hangugeo\r\n* hiragana\r\n* terebi\r\n* ri ben yu\r\n* ???\r\n");
}

TEST_F(Clean, TheExactModeOfThePageIsUnchanged)
{
    write_input("page.htm", kPage);
    RunResult r = run({"page.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("page.txt"));
    EXPECT_EQ(read_file("page.txt"),
              "A & Bp { color: red }var x = 1;Caf\xC3\xA9Onenbsp;two mdash; three four five six seven eight nine "
              "tenfirst item of a list that wrapsbxylink rel\r\n");
}

std::string
fixture(const std::string& name)
{
    std::ifstream in(std::string(UNTAG_SOURCE_DIR) + "/tests/fixtures/clean/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(Clean, RealPagesGiveTheirExpectedText)
{
    for (const char* page : {"exslt-intro", "ffi-memory", "rust-x86", "w3m-story"}) {
        SCOPED_TRACE(page);
        const std::string html = fixture(std::string(page) + ".htm");
        ASSERT_FALSE(html.empty());
        write_input(std::string(page) + ".htm", html);
        RunResult r = run({std::string(page) + ".htm", "/clean"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, created(std::string(page) + ".txt"));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(std::string(page) + ".txt"), fixture(std::string(page) + ".txt"));
    }
}

}  // namespace

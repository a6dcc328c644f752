// The markup conversion through the real binary: modes carried from one file
// to the next, the tag and entity bounds, the entity error, and files with
// NUL, 0xFF and Ctrl-Z inside tags and entities.  One table: the pages of
// a folder, the arguments, and everything the run must leave behind.
#include "e2e_harness.h"

#include <string>
#include <utility>
#include <vector>

using namespace std::string_literals;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

struct MarkupCase {
    const char* name;
    Files pages;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    Files texts;                       // the text files and their exact bytes
    std::vector<std::string> missing;  // files the run never made
};

void
PrintTo(const MarkupCase& c, std::ostream* out)
{
    *out << c.name;
}

const std::string kX300(300, 'x');

// clang-format off
const MarkupCase kMarkupCases[] = {
    {"TableLeftOpenDropsTheLineEndsOfTheNextFile",
     {{"A.HTM", "<table><tr><td>x</td>\r\n"}, {"B.HTM", "a\r\nb<br>c</table>\r\nd\r\n"}},
     {"*.htm"}, 0, created_in_turn({"A.txt", "B.txt"}), "",
     {{"A.txt", "x;"}, {"B.txt", "abc\r\nd\r\n"}}, {}},
    {"LiteralModeLeftOnEchoesTheTagsOfTheNextFile",
     {{"A.HTM", "<xmp>a<b>"}, {"B.HTM", "<i>b</i></xmp><i>c"}},
     {"*.htm"}, 0, created_in_turn({"A.txt", "B.txt"}), "",
     {{"A.txt", "a<b>"}, {"B.txt", "<i>b</i></xmp>c"}}, {}},
    {"AnchorLeftOpenWritesTheLinksOfTheNextFile",
     {{"A.HTM", "<a name=top>x"}, {"B.HTM", "<IMG HREF=http://H/I.GIF>y</a><b href=http://z/>z"},
      {"C.HTM", "<img href=http://h/i.gif>w"}},
     {"*.htm", "/url"}, 0, created_in_turn({"A.txt", "B.txt", "C.txt"}), "",
     {{"A.txt", "x"}, {"B.txt", "href=http://h/i.gifyz"}, {"C.txt", "w"}}, {}},
    {"AnchorLeftOpenWithoutUrlsWritesNothing",
     {{"A.HTM", "<a name=top>x"}, {"B.HTM", "<img href=http://h/i.gif>y"}},
     {"*.htm"}, 0, created_in_turn({"A.txt", "B.txt"}), "",
     {{"A.txt", "x"}, {"B.txt", "y"}}, {}},
    {"OverlongTags",
     {{"A.HTM", "a<" + kX300 + ">b"},
      {"B.HTM", "a<" + std::string(255, 'x') + ">b<" + std::string(256, 'x') + ">c"},
      {"C.HTM", "<xmp>a<" + kX300 + ">b"}},
     {"*.htm"}, 0, created_in_turn({"A.txt", "B.txt", "C.txt"}), "",
     {{"A.txt", "a" + std::string(44, 'x') + ">b"}, {"B.txt", "ab>c"}, {"C.txt", "a<" + kX300 + ">b"}}, {}},
    {"LongestEntityTextIsWritten",
     {{"A.HTM", "x&" + std::string(255, 'q') + ";y"}},
     {"*.htm"}, 0, created_in_turn({"A.txt"}), "",
     {{"A.txt", "x" + std::string(255, 'q') + ";y"}}, {}},
    // The run ends in the first file; what was converted before the entity
    // is in its output file, the next match is never started.
    {"OverlongEntityEndsTheRun",
     {{"A.HTM", "<p>before</p>\r\nline<br>&" + std::string(256, 'k') + "k;after"}, {"B.HTM", "second"}},
     {"*.htm"}, 1, "working...", "bad ampersand code \n",
     {{"A.txt", "before\r\nline\r\n"}}, {"B.txt"}},
    {"OverlongEntityLeavesThePendingLineUnwritten",
     {{"A.HTM", "one two three &" + std::string(257, 'k')}},
     {"*.htm", "/len=10"}, 1, "working...", "bad ampersand code \n",
     {{"A.txt", "one two\r\n"}}, {}},
    // A NUL after 256 letters adds nothing, so the end of the file comes first.
    {"NulAfterTheLongestEntityTextIsNoError",
     {{"A.HTM", "&" + std::string(256, 'k') + "\0\0"s}},
     {"*.htm"}, 0, created_in_turn({"A.txt"}), "",
     {{"A.txt", std::string(256, 'k')}}, {}},
    {"NulAndHighBytesInsideTagsAndEntities",
     {{"A.HTM", "a<br\0junk>b<br\xFF>c<xmp><B\0\xFF>\x80</xmp>d&am\0p;e&\xFF" "amp;f&lt\xFF;g"s}},
     {"*.htm"}, 0, created_in_turn({"A.txt"}), "",
     {{"A.txt", "a\r\nbc<B\0\xFF>\x80</xmp>d&e\xFF" "amp;flt\xFF;g"s}}, {}},
    // The cut tag switched nothing on: B keeps its line end; C's tag was
    // echoed while it was read and literal mode stays on for D.
    {"CtrlZInsideATagEndsTheFile",
     {{"A.HTM", "a<table\x1A>\r\nb"}, {"B.HTM", "c\r\nd"}, {"C.HTM", "<xmp>e<B\x1A>"}, {"D.HTM", "<i>f"}},
     {"*.htm"}, 0, created_in_turn({"A.txt", "B.txt", "C.txt", "D.txt"}), "",
     {{"A.txt", "a"}, {"B.txt", "c\r\nd"}, {"C.txt", "e<B"}, {"D.txt", "<i>f"}}, {}},
    {"CtrlZInsideAnEntityKeepsItsText",
     {{"A.HTM", "x&amp\x1A;y"}, {"B.HTM", "&" + std::string(256, 'k') + "\x1A" "k"}},
     {"*.htm"}, 0, created_in_turn({"A.txt", "B.txt"}), "",
     {{"A.txt", "xamp"}, {"B.txt", std::string(256, 'k')}}, {}},
    {"EndOfFileInsideATagOrAnEntity",
     {{"A.HTM", "text<a href=http://x/"}, {"B.HTM", "more&amp"}},
     {"*.htm", "/url"}, 0, created_in_turn({"A.txt", "B.txt"}), "",
     {{"A.txt", "text"}, {"B.txt", "moreamp"}}, {}},
};
// clang-format on

class Markup : public EndToEnd, public ::testing::WithParamInterface<MarkupCase> {};

TEST_P(Markup, Run)
{
    const MarkupCase& c = GetParam();
    for (const auto& [name, bytes] : c.pages)
        write_input(name, bytes);
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    for (const auto& [name, bytes] : c.texts)
        EXPECT_EQ(read_file(name), bytes) << name;
    for (const std::string& name : c.missing)
        EXPECT_FALSE(exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(Cases, Markup, ::testing::ValuesIn(kMarkupCases),
                         [](const ::testing::TestParamInfo<MarkupCase>& info) { return std::string(info.param.name); });

}  // namespace

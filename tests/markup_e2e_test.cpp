// The markup conversion through the real binary: modes carried from one file
// to the next, the tag and entity bounds, the entity error, and files with
// NUL, 0xFF and Ctrl-Z inside tags and entities.
#include "e2e_harness.h"

#include <string>

using namespace std::string_literals;

namespace {

using Markup = EndToEnd;

std::string
created(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += "working...\nCreated ascii file " + name + "\n";
    return out;
}

TEST_F(Markup, TableLeftOpenDropsTheLineEndsOfTheNextFile)
{
    write_input("A.HTM", "<table><tr><td>x</td>\r\n");
    write_input("B.HTM", "a\r\nb<br>c</table>\r\nd\r\n");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt", "B.txt"}));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("A.txt"), "x;");
    EXPECT_EQ(read_file("B.txt"), "abc\r\nd\r\n");
}

TEST_F(Markup, LiteralModeLeftOnEchoesTheTagsOfTheNextFile)
{
    write_input("A.HTM", "<xmp>a<b>");
    write_input("B.HTM", "<i>b</i></xmp><i>c");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt", "B.txt"}));
    EXPECT_EQ(read_file("A.txt"), "a<b>");
    EXPECT_EQ(read_file("B.txt"), "<i>b</i></xmp>c");
}

TEST_F(Markup, AnchorLeftOpenWritesTheLinksOfTheNextFile)
{
    write_input("A.HTM", "<a name=top>x");
    write_input("B.HTM", "<IMG HREF=http://H/I.GIF>y</a><b href=http://z/>z");
    write_input("C.HTM", "<img href=http://h/i.gif>w");
    RunResult r = run({"*.htm", "/url"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt", "B.txt", "C.txt"}));
    EXPECT_EQ(read_file("A.txt"), "x");
    EXPECT_EQ(read_file("B.txt"), "href=http://h/i.gifyz");
    EXPECT_EQ(read_file("C.txt"), "w");
}

TEST_F(Markup, AnchorLeftOpenWithoutUrlsWritesNothing)
{
    write_input("A.HTM", "<a name=top>x");
    write_input("B.HTM", "<img href=http://h/i.gif>y");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("B.txt"), "y");
}

TEST_F(Markup, OverlongTags)
{
    const std::string x300(300, 'x');
    write_input("A.HTM", "a<" + x300 + ">b");
    write_input("B.HTM", "a<" + std::string(255, 'x') + ">b<" + std::string(256, 'x') + ">c");
    write_input("C.HTM", "<xmp>a<" + x300 + ">b");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt", "B.txt", "C.txt"}));
    EXPECT_EQ(read_file("A.txt"), "a" + std::string(44, 'x') + ">b");
    EXPECT_EQ(read_file("B.txt"), "ab>c");
    EXPECT_EQ(read_file("C.txt"), "a<" + x300 + ">b");
}

TEST_F(Markup, LongestEntityTextIsWritten)
{
    const std::string letters(255, 'q');
    write_input("A.HTM", "x&" + letters + ";y");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("A.txt"), "x" + letters + ";y");
}

// The run ends in the first file; what was converted before the entity is
// in its output file, the next match is never started.
TEST_F(Markup, OverlongEntityEndsTheRun)
{
    write_input("A.HTM", "<p>before</p>\r\nline<br>&" + std::string(256, 'k') + "k;after");
    write_input("B.HTM", "second");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "working...");
    EXPECT_EQ(r.err, "bad ampersand code \n");
    EXPECT_EQ(read_file("A.txt"), "before\r\nline\r\n");
    EXPECT_FALSE(exists("B.txt"));
}

TEST_F(Markup, OverlongEntityLeavesThePendingLineUnwritten)
{
    write_input("A.HTM", "one two three &" + std::string(257, 'k'));
    RunResult r = run({"*.htm", "/len=10"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "working...");
    EXPECT_EQ(r.err, "bad ampersand code \n");
    EXPECT_EQ(read_file("A.txt"), "one two\r\n");
}

// A NUL after 256 letters adds nothing, so the end of the file comes first.
TEST_F(Markup, NulAfterTheLongestEntityTextIsNoError)
{
    write_input("A.HTM", "&" + std::string(256, 'k') + "\0\0"s);
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt"}));
    EXPECT_EQ(read_file("A.txt"), std::string(256, 'k'));
}

TEST_F(Markup, NulAndHighBytesInsideTagsAndEntities)
{
    write_input("A.HTM",
                "a<br\0junk>b<br\xFF>c<xmp><B\0\xFF>\x80</xmp>d&am\0p;e&\xFF" "amp;f&lt\xFF;g"s);
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt"}));
    EXPECT_EQ(read_file("A.txt"), "a\r\nbc<B\0\xFF>\x80</xmp>d&e\xFF" "amp;flt\xFF;g"s);
}

TEST_F(Markup, CtrlZInsideATagEndsTheFile)
{
    write_input("A.HTM", "a<table\x1A>\r\nb");
    write_input("B.HTM", "c\r\nd");
    write_input("C.HTM", "<xmp>e<B\x1A>");
    write_input("D.HTM", "<i>f");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt", "B.txt", "C.txt", "D.txt"}));
    // The cut tag switched nothing on: B keeps its line end; C's tag was
    // echoed while it was read and literal mode stays on for D.
    EXPECT_EQ(read_file("A.txt"), "a");
    EXPECT_EQ(read_file("B.txt"), "c\r\nd");
    EXPECT_EQ(read_file("C.txt"), "e<B");
    EXPECT_EQ(read_file("D.txt"), "<i>f");
}

TEST_F(Markup, CtrlZInsideAnEntityKeepsItsText)
{
    write_input("A.HTM", "x&amp\x1A;y");
    write_input("B.HTM", "&" + std::string(256, 'k') + "\x1A" "k");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt", "B.txt"}));
    EXPECT_EQ(read_file("A.txt"), "xamp");
    EXPECT_EQ(read_file("B.txt"), std::string(256, 'k'));
}

TEST_F(Markup, EndOfFileInsideATagOrAnEntity)
{
    write_input("A.HTM", "text<a href=http://x/");
    write_input("B.HTM", "more&amp");
    RunResult r = run({"*.htm", "/url"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created({"A.txt", "B.txt"}));
    EXPECT_EQ(read_file("A.txt"), "text");
    EXPECT_EQ(read_file("B.txt"), "moreamp");
}

}  // namespace

// The clean mode's linked style sheets through the binary, with real files
// in a temporary folder: which links are read (relative paths to regular
// files, against the page's folder or its <base>), which never are (a
// scheme, a root, a drive, a UNC path, a FIFO, a device), @import and its
// cycles, the filter form, --no-css, and memory on a sheet of 10,000 rules.
// A sheet that cannot be read never changes the run's status.
#include "e2e_harness.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define UNTAG_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define UNTAG_UNDER_VALGRIND() false
#endif

namespace {

// Whether a run's peak also counts the memory it has freed: the address
// sanitizer and valgrind hold freed blocks back for a while, to catch
// their use, so a run that frees and takes memory again page after page
// seems to grow.
bool
peak_counts_freed_memory()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#else
    return UNTAG_UNDER_VALGRIND();
#endif
}

// Writes style sheets and pages into the test's folder, runs the program on them and compares the
// text it leaves behind. Where one page.htm is enough, a test goes through text_of, which
// overwrites that page on each call while the sheets written earlier stay in place; tests of
// wildcards, standard input, peak memory or fixture pages call run themselves. A sheet has to be
// on disk before the run that links to it. Whether a sheet was read is seen indirectly: text of a
// class it hides is missing from the output, or still there.
class CleanCss : public EndToEnd {
protected:
    // Converts page.htm with `args` and gives its text, checking that the
    // run ended well.
    std::string text_of(const std::string& html, const std::vector<std::string>& args = {"page.htm", "/clean"})
    {
        write_input("page.htm", html);
        RunResult r = run(args);
        // EXPECT, since an ASSERT cannot stand in a function that returns a value. A failed run
        // therefore still goes on to read page.txt, which may be left from the call before.
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, created("page.txt"));
        return read_file("page.txt");
    }
};

// The probe for a rule on .h: "shown\r\n" means a sheet was applied, "hidden\r\n\r\nshown\r\n"
// that none was.
const std::string kHiddenText = "<p class=\"h\">hidden</p><p>shown</p>";

TEST_F(CleanCss, LinkedSheetsHideWhatTheirRulesMatch)
{
    if (under_runner())
        GTEST_SKIP() << "POSIX paths";
    ::mkdir((dir + "/css").c_str(), 0755);
    ::mkdir((dir + "/doc").c_str(), 0755);
    write_input("css/site.css", ".h { display: none }");
    // No site.css stands beside the page in this test, so the row with <base href="doc/"> can find
    // its "site.css" only in this folder.
    write_input("doc/site.css", ".h { display: none }");
    write_input("my sheet.css", ".h { display: none }");
    struct Row {
        std::string link;
        std::string text;
    };
    // The query and fragment are cut off before the file is opened, so "css/site.css?v=3#top"
    // reads css/site.css, and %20 becomes the blank in "my sheet.css". Of the rows that leave the
    // text shown, three name the good sheet but are ruled out by media or rel; the last two name a
    // missing file and a folder.
    const Row kRows[] = {
        {"<link rel=\"stylesheet\" href=\"css/site.css\">", "shown\r\n"},
        {"<link rel=stylesheet href=\"css/site.css?v=3#top\">", "shown\r\n"},
        {"<link rel=\"Stylesheet preload\" href=\"./css/../css/site.css\">", "shown\r\n"},
        {"<link rel=\"stylesheet\" href=\"my%20sheet.css\">", "shown\r\n"},
        {"<base href=\"doc/\"><link rel=\"stylesheet\" href=\"site.css\">", "shown\r\n"},
        {"<link rel=\"stylesheet\" href=\"css/site.css\" media=\"screen and (min-width: 600px)\">", "shown\r\n"},
        {"<link rel=\"stylesheet\" href=\"css/site.css\" media=\"print\">", "hidden\r\n\r\nshown\r\n"},
        {"<link rel=\"alternate stylesheet\" href=\"css/site.css\">", "hidden\r\n\r\nshown\r\n"},
        {"<link rel=\"icon\" href=\"css/site.css\">", "hidden\r\n\r\nshown\r\n"},
        {"<link rel=\"stylesheet\" href=\"missing.css\">", "hidden\r\n\r\nshown\r\n"},
        {"<link rel=\"stylesheet\" href=\"css\">", "hidden\r\n\r\nshown\r\n"},
    };
    for (const Row& row : kRows)
        EXPECT_EQ(text_of(row.link + kHiddenText), row.text) << row.link;
}

TEST_F(CleanCss, OnlyRelativePathsToRegularFilesAreRead)
{
    if (under_runner())
        GTEST_SKIP() << "POSIX paths, links and devices";
    write_input("site.css", ".h { display: none }");
    // Opening a FIFO for reading blocks until a writer comes, and none does here. The link to
    // /dev/zero has a harmless relative name but leads to a device whose data never ends.
    ASSERT_EQ(::mkfifo((dir + "/fifo.css").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (dir + "/zero.css").c_str()), 0);
    ASSERT_EQ(::symlink("site.css", (dir + "/linked.css").c_str()), 0);
    const std::string kRefused[] = {
        dir + "/site.css",
        "file://" + dir + "/site.css",
        "http://localhost/site.css",
        "C:/site.css",
        "c:site.css",
        "\\\\server\\share\\site.css",
        "//server/site.css",
        "/site.css",
        "fifo.css",
        "zero.css",
        "",
    };
    // Has to be set before the first run: reading either of those two would otherwise stall the
    // test instead of failing it.
    hang_limit_seconds = 20;
    for (const std::string& href : kRefused) {
        std::string html = "<link rel=\"stylesheet\" href=\"" + href + "\">" + kHiddenText;
        EXPECT_EQ(text_of(html), "hidden\r\n\r\nshown\r\n") << href;
    }
    // A symbolic link as such is no reason for refusal; what counts is that it leads to a regular
    // file.
    EXPECT_EQ(text_of("<link rel=\"stylesheet\" href=\"linked.css\">" + kHiddenText), "shown\r\n");
}

// The rules hold for the path as it will be opened: escapes decoded, a
// decoded '\\' read as '/' as a typed one is, a <base> joined and its
// `..` resolved.  On POSIX the files such a path would name stand ready,
// so that a path that slipped through would hide the paragraph.
TEST_F(CleanCss, EscapedLinkPathsAreHeldToTheRulesOnceDecoded)
{
    ::mkdir((dir + "/css").c_str(), 0755);
    ::mkdir((dir + "/doc").c_str(), 0755);
    const std::string kHide = ".h { display: none }";
    write_input("css/site.css", kHide);
    write_input("doc/site.css", kHide);
    if (!under_runner()) {
        write_input("\\\\server\\share\\x.css", kHide);
        ::mkdir((dir + "/C:").c_str(), 0755);
        write_input("C:/site.css", kHide);
        for (const char* device : {"nul.css", "con.css", "aux.css", "com1.css", "lpt1", "css\\con.css"})
            write_input(device, kHide);
    }
    std::string root_path = dir.substr(1);
    for (char& ch : root_path) {
        if (ch == '/')
            ch = '\\';
    }
    struct Row {
        std::string base;
        std::string href;
    };
    const Row kRefused[] = {
        {"", "%5C%5Cserver%5Cshare%5Cx.css"},
        {"", "%5c%5cserver%5cshare%5cx.css"},
        {"", "%2F%2Fserver%2Fshare%2Fx.css"},
        {"", "%5C" + root_path + "%5Ccss%5Csite.css"},
        {"", "%2F" + dir.substr(1) + "/css/site.css"},
        {"", "C%3A/site.css"},
        {"", "c%3a%5Csite.css"},
        {"", "css/site.css%00"},
        {"", "nul.css"},
        {"", "CON.css"},
        {"", "aux.css"},
        {"", "com1.css"},
        {"", "lpt1"},
        {"", "css%5Ccon.css"},
        {"%5C%5Cserver%5Cshare%5C", "x.css"},
        {"C%3A", "site.css"},
    };
    for (const Row& row : kRefused) {
        std::string base = row.base.empty() ? "" : "<base href=\"" + row.base + "\">";
        EXPECT_EQ(text_of(base + "<link rel=stylesheet href=\"" + row.href + "\">" + kHiddenText),
                  "hidden\r\n\r\nshown\r\n")
            << row.base << " " << row.href;
    }
    const Row kRead[] = {
        {"", "css%5Csite.css"},
        {"", "css%5csite.css"},
        {"", "css%2Fsite.css"},
        {"", "css\\site.css"},
        {"doc/", "..%5Ccss%5Csite.css"},
        {"doc%5C", "site.css"},
        {"doc/x/", "..%2F..%2Fcss/site.css"},
    };
    for (const Row& row : kRead) {
        std::string base = row.base.empty() ? "" : "<base href=\"" + row.base + "\">";
        EXPECT_EQ(text_of(base + "<link rel=stylesheet href=\"" + row.href + "\">" + kHiddenText), "shown\r\n")
            << row.base << " " << row.href;
    }
}

TEST_F(CleanCss, RulesApplyFromWhereTheSheetIsRead)
{
    write_input("site.css", ".h { display: none }");
    // "before" is already past when the link is met, so it stays although its class is the same as
    // that of "after".
    EXPECT_EQ(text_of("<p class=\"h\">before</p><link rel=\"stylesheet\" href=\"site.css\"><p class=\"h\">after</p>x"),
              "before\r\n\r\nx\r\n");
}

TEST_F(CleanCss, ImportsAreReadInOrderAndCyclesPassedOver)
{
    // a.css and b.css import each other, and a.css also imports itself. Imported rules count as
    // standing before the importer's own, so .a{display:block} from b.css loses to the later
    // .a{display:none} of a.css. c.css is imported for print and leaves "c" visible.
    write_input("a.css", "@import \"b.css\";\n@import url(a.css);\n.a { display: none }");
    write_input("b.css", "@import 'a.css'; @import url(\"c.css\") print; .b { display: none } .a { display: block }");
    write_input("c.css", ".c { display: none }");
    // A chain without a cycle, d to e, f, g, h and i: the rule sits five imports below the linked
    // sheet and is not reached, so "deep" stays in the output.
    write_input("d.css", "@import \"e.css\";");
    write_input("e.css", "@import \"f.css\";");
    write_input("f.css", "@import \"g.css\";");
    write_input("g.css", "@import \"h.css\";");
    write_input("h.css", "@import \"i.css\";");
    write_input("i.css", ".deep { display: none }");
    EXPECT_EQ(text_of("<link rel=stylesheet href=a.css><p class=a>a</p><p class=b>b</p><p class=c>c</p>"
                      "<link rel=stylesheet href=d.css><p class=deep>deep</p>"),
              "c\r\n\r\ndeep\r\n");
}

TEST_F(CleanCss, ALinkToThePageItselfReadsItAsASheet)
{
    // Read as CSS the page holds no block, so it yields no rule, and reading it a second time does
    // not disturb the conversion in progress.
    EXPECT_EQ(text_of("<link rel=stylesheet href=page.htm><p>text</p>"), "text\r\n");
}

TEST_F(CleanCss, PagesOfAFolderShareTheirSheet)
{
    write_input("site.css", ".h { display: none }");
    write_input("a.htm", "<link rel=stylesheet href=site.css><p class=h>x</p>a");
    write_input("b.htm", "<link rel=stylesheet href=site.css><p class=h>y</p>b");
    // One run converts both pages, so the sheet has to take effect for the second page as well as
    // for the first.
    RunResult r = run({"*.htm", "/clean"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file("a.txt"), "a\r\n");
    EXPECT_EQ(read_file("b.txt"), "b\r\n");
}

TEST_F(CleanCss, TheFilterFormReadsOnlyThePagesOwnStyles)
{
    write_input("site.css", ".h { display: none }");
    std::string html =
        "<link rel=stylesheet href=site.css><style>.s{display:none}</style>"
        "<p class=h>linked</p><p class=s>styled</p><p style=\"display:none\">inline</p>end";
    // With the page on standard input, site.css is not read although it exists, so "linked" stays;
    // the style block and the style attribute still hide their text. The output is the text alone,
    // without the console lines of a file run.
    RunResult r = run({"-", "/clean"}, html);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "linked\r\n\r\nend\r\n");
}

// --base=DIR: the filter's and the records' links, and those of pages
// read from files, are read from DIR by the same rules; a DIR that is
// missing or no folder ends the run before any page.
TEST_F(CleanCss, BaseNamesTheFolderOfLinkedSheets)
{
    if (under_runner())
        GTEST_SKIP() << "POSIX paths";
    ::mkdir((dir + "/css").c_str(), 0755);
    ::mkdir((dir + "/css/sub").c_str(), 0755);
    write_input("css/site.css", ".h { display: none }");
    write_input("css/sub/deep.css", ".s { display: none }");
    write_input("site.css", ".s { display: none }");
    const std::string kPage = "<link rel=stylesheet href=site.css><p class=h>linked</p><p class=s>other</p>end";
    struct Row {
        std::vector<std::string> args;
        std::string page;
        std::string out;
    };
    const Row kRows[] = {
        {{"-", "/clean"}, kPage, "linked\r\n\r\nother\r\n\r\nend\r\n"},
        {{"-", "/clean", "--base=css"}, kPage, "other\r\n\r\nend\r\n"},
        {{"-", "/clean", "--base=" + dir + "/css/"}, kPage, "other\r\n\r\nend\r\n"},
        {{"-", "/clean", "--base=css/sub"},
         "<base href=../><link rel=stylesheet href=sub/deep.css><p class=s>x</p>end",
         "end\r\n"},
        // The same rules as a page's folder: a `..` may climb out of it, a
        // root is never read.
        {{"-", "/clean", "--base=css"}, "<link rel=stylesheet href=../site.css><p class=s>x</p>end", "end\r\n"},
        {{"-", "/clean", "--base=css"}, "<link rel=stylesheet href=/site.css><p class=h>x</p>end", "x\r\n\r\nend\r\n"},
        {{"-", "/clean", "--base=css", "--no-css"}, kPage, "linked\r\n\r\nother\r\n\r\nend\r\n"},
        // The exact mode reads no sheets.
        {{"-", "--base=css"}, kPage, "linkedotherend"},
    };
    for (const Row& row : kRows) {
        RunResult r = run(row.args, row.page);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, row.out) << row.args.back() << " " << row.page;
    }
    // Pages read from files take DIR in the place of their own folder.
    write_input("page.htm", kPage);
    EXPECT_EQ(text_of(kPage, {"page.htm", "/clean", "--base=css"}), "other\r\n\r\nend\r\n");
    EXPECT_EQ(text_of(kPage, {"page.htm", "/clean"}), "linked\r\n\r\nend\r\n");
    // Every record reads them.
    RunResult r = run({"--records", "/clean", "--base=css"},
                      "a\t" + kPage + "\nb\t<link rel=stylesheet href=site.css><p class=h>y</p>z\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "a\tok\tother\\r\\n\\r\\nend\\r\\n\nb\tok\tz\\r\\n\n");
}

// Documentation that shows one of two versions of each example by a
// checkbox in front of them, from its linked sheet: the version the
// checkbox's `checked` picks, as a reader first sees it, from the page's
// folder and through the filter with --base=.
TEST_F(CleanCss, ACheckboxPicksTheVersionOfTheExampleShown)
{
    if (under_runner())
        GTEST_SKIP() << "POSIX paths";
    ::mkdir((dir + "/assets").c_str(), 0755);
    write_input("assets/style.css",
                ".toggle { display: block; float: right }\n"
                ".toggle:not(:checked) ~ .mjs,\n.toggle:checked ~ .cjs { display: none }\n"
                "@media print { .toggle ~ * { display: block !important } }\n");
    auto example = [](const std::string& checked) {
        return "<pre class=\"with-20-chars\"><input class=\"toggle\" type=\"checkbox\"" + checked +
               " aria-label=\"Show ES modules\"><code class=\"language-js mjs\">import fs from 'fs';</code>"
               "<code class=\"language-js cjs\">const fs = require('fs');</code></pre>";
    };
    const std::string html = "<link rel=\"stylesheet\" href=\"assets/style.css\"><h1>fs</h1>" + example(" checked") +
                             "<p>then</p>" + example("");
    const std::string kText = "fs\r\n\r\nimport fs from 'fs';\r\n\r\nthen\r\n\r\nconst fs = require('fs');\r\n";
    EXPECT_EQ(text_of(html), kText);
    RunResult r = run({"-", "/clean", "--base=."}, html);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kText);
    // Without the sheet both versions show.
    r = run({"-", "/clean"}, html);
    EXPECT_EQ(r.out,
              "fs\r\n\r\nimport fs from 'fs';const fs = require('fs');\r\n\r\nthen\r\n\r\n"
              "import fs from 'fs';const fs = require('fs');\r\n");
}

TEST_F(CleanCss, ABaseThatIsNoFolderEndsTheRunBeforeAnyPage)
{
    write_input("site.css", ".h { display: none }");
    write_input("page.htm", "<p>x</p>");
    struct Row {
        std::string option;
        std::string err;
    };
    const Row kRows[] = {
        {"--base=missing", "Invalid base folder missing\n  No such file or folder\n"},
        {"--base=site.css", "Invalid base folder site.css\n  not a folder: site.css\n"},
        {"--base=", "Missing base folder \n"},
        {"--base", "Missing base folder \n"},
    };
    for (const Row& row : kRows) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"page.htm", "/clean", row.option},
              std::vector<std::string>{"-", "/clean", row.option}, std::vector<std::string>{"--records", row.option}}) {
            RunResult r = run(args, "<p>x</p>");
            EXPECT_EQ(r.status, 1) << row.option;
            EXPECT_EQ(r.out, "") << row.option;
            EXPECT_EQ(r.err, row.err) << row.option << " " << args[0];
        }
    }
    EXPECT_FALSE(exists("page.txt"));
}

TEST_F(CleanCss, NoCssShowsWhatTheSheetsHide)
{
    write_input("site.css", ".h { display: none }");
    std::string html =
        "<link rel=stylesheet href=site.css><style>.s{display:none}</style>"
        "<p class=h>linked</p><p class=s>styled</p><p style=\"display:none\">inline</p>";
    // The three paragraphs are hidden by three different sources: a linked sheet, a style block
    // and an attribute. The run without the option is the control, in which all of them take
    // effect and nothing is left.
    EXPECT_EQ(text_of(html, {"page.htm", "/clean", "--no-css"}), "linked\r\n\r\nstyled\r\n\r\ninline\r\n");
    EXPECT_EQ(text_of(html, {"page.htm", "/clean"}), "");
    // The exact mode reads no sheets either way.
    EXPECT_EQ(text_of(html, {"page.htm", "--no-css"}), text_of(html, {"page.htm"}));
}

// A megabyte sheet of 10,000 rules: kept up to the bound of kept rules
// (the page is then shown as though it had no sheets), never past a few
// megabytes; one of 1,990 rules is kept whole.
TEST_F(CleanCss, ASheetOfTenThousandRulesStaysWithinFourMegabytes)
{
    auto sheet_of = [](int rules) {
        std::string sheet;
        for (int i = 0; i < rules; ++i)
            sheet += "nav.menu-" + std::to_string(i) + " > ul li.item-" + std::to_string(i % 97) +
                     ":not(.open) a[class^=x] { display: none; color: red; margin: 0 0 1em; padding: 0 }\n";
        return sheet + ".h { display: none }";
    };
    std::string html;
    for (int i = 0; i < 2000; ++i)
        html += "<div class=\"menu-" + std::to_string(i) + "\"><p class=\"h item-3\">x</p>y</div>";
    write_input("big.css", sheet_of(10000));
    ASSERT_GT(read_file("big.css").size(), 1000000U);
    write_input("kept.css", sheet_of(1990));
    EXPECT_NE(text_of("<link rel=stylesheet href=big.css>" + html).find('x'), std::string::npos);
    EXPECT_EQ(text_of("<link rel=stylesheet href=kept.css>" + html).find('x'), std::string::npos);
    // Against the same page with a sheet of ten rules, which runs the same
    // code: under an emulator the program's resident set also holds the
    // code it has translated.
    // Each figure is the least of three runs: under wine a single run's
    // resident set varies by a few hundred kilobytes.
    auto least_peak_kb = [&](const std::string& sheet) {
        write_input("page.htm", "<link rel=stylesheet href=" + sheet + ">" + html);
        long least = 0;
        for (int i = 0; i < 3; ++i) {
            long peak = run({"page.htm", "/clean"}).peak_kb;
            least = i == 0 ? peak : std::min(least, peak);
        }
        return least;
    };
    write_input("small.css", sheet_of(10));
    const long plain_kb = least_peak_kb("small.css");
    for (const char* name : {"big.css", "kept.css"}) {
        const long peak_kb = least_peak_kb(name);
        if (peak_kb > 0 && plain_kb > 0) {
            EXPECT_LT(peak_kb - plain_kb, 900)
                << name << ": peak resident set " << peak_kb << " KiB, with a sheet of ten rules " << plain_kb;
        }
    }
}

// A page's <style> blocks one after another cost what their rules cost:
// a page of 1,990 blocks of one rule each against the same rules in one
// block, as a page of one file and as many records.
TEST_F(CleanCss, StyleBlocksCostTheirRulesNotTheirNumber)
{
    std::string blocks;
    std::string one_block = "<style>";
    std::string body;
    for (int i = 0; i < 1990; ++i) {
        std::string rule = ".c" + std::to_string(i) + "{display:none}";
        blocks += "<style>" + rule + "</style>";
        one_block += rule;
        body += "<p class=c" + std::to_string(i) + ">x</p>";
    }
    one_block += "</style>";
    body += "<p>shown</p>";
    write_input("page.htm", one_block + body);
    RunResult one = run({"page.htm", "/clean"});
    EXPECT_EQ(read_file("page.txt"), "shown\r\n");
    write_input("page.htm", blocks + body);
    RunResult many = run({"page.htm", "/clean"});
    EXPECT_EQ(read_file("page.txt"), "shown\r\n");
    if (one.peak_kb > 0 && many.peak_kb > 0) {
        EXPECT_LT(many.peak_kb - one.peak_kb, 900)
            << "peak resident set of 1,990 blocks " << many.peak_kb << " KiB, of one block " << one.peak_kb;
    }
    // Every record of a stream is a page of its own: the stream costs what
    // its largest page costs.  Both streams are made first, so that this
    // process, which each run starts as a copy of, is as large for both.
    std::string record = blocks;
    record += body;
    record += '\n';
    std::string one_record = "k\t" + record;
    std::string records;
    for (int i = 0; i < 20; ++i) {
        records += 'k';
        records += std::to_string(i);
        records += '\t';
        records += record;
    }
    RunResult once = run({"--records", "--clean"}, one_record);
    RunResult often = run({"--records", "--clean"}, records);
    EXPECT_EQ(often.status, 0) << often.err;
    if (once.peak_kb > 0 && often.peak_kb > 0 && !peak_counts_freed_memory()) {
        EXPECT_LT(often.peak_kb - once.peak_kb, 900)
            << "peak resident set of 20 records " << often.peak_kb << " KiB, of one " << once.peak_kb;
    }
}

// Blocks one after another share a sheet; a linked sheet between them
// still comes between their rules.
TEST_F(CleanCss, BlocksAndLinkedSheetsKeepTheirOrder)
{
    write_input("show.css", ".a { display: block } .b { display: block }");
    EXPECT_EQ(text_of("<style>.a{display:none}</style><style>.c{display:none}</style>"
                      "<link rel=stylesheet href=show.css><style>.b{display:none}</style>"
                      "<style>.c{display:block}</style><style>p.d{display:none}</style><style>.d{display:block}</style>"
                      "<p class=a>a</p><p class=b>b</p><p class=c>c</p><p class=d>d</p>"),
              "a\r\n\r\nc\r\n");
}

// Reads in binary, so that line ends are compared as they are stored. A file that cannot be opened
// gives an empty string, which the check on the page's HTML relies on.
std::string
css_fixture(const std::string& name)
{
    std::ifstream in(std::string(UNTAG_SOURCE_DIR) + "/tests/fixtures/clean-css/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(CleanCss, RealPagesBesideTheirSheets)
{
    struct Page {
        std::string page;
        std::vector<std::string> sheets;
    };
    // Names are relative to the fixture folder and are used unchanged in the test's folder, so
    // that the relative links inside the pages lead to their sheets. Pages are given without an
    // extension because both .html and .txt are added to them.
    const Page kPages[] = {
        {"rustdoc/std/macro.is_x86_feature_detected",
         {"rustdoc/static.files/normalize-9960930a.css", "rustdoc/static.files/rustdoc-b7b9f40b.css",
          "rustdoc/static.files/noscript-f7c3ffd8.css"}},
        {"mdbook/book/ch01-00-getting-started",
         {"mdbook/book/css/variables-8adf115d.css", "mdbook/book/css/general-2459343d.css",
          "mdbook/book/css/chrome-ae938929.css", "mdbook/book/css/print-9e4910d8.css"}},
        {"doxygen/anim_8py_source",
         {"doxygen/doxygen.css", "doxygen/tabs.css", "doxygen/navtree.css", "doxygen/search/search.css"}},
        {"sphinx/library/keyword",
         {"sphinx/_static/pydoctheme.css", "sphinx/_static/pygments.css", "sphinx/_static/classic.css",
          "sphinx/_static/basic.css"}},
    };
    // mkdir creates one level at a time, so each parent is listed before its children.
    for (const char* folder :
         {"rustdoc", "rustdoc/std", "rustdoc/static.files", "mdbook", "mdbook/book", "mdbook/book/css", "doxygen",
          "doxygen/search", "sphinx", "sphinx/library", "sphinx/_static"})
        ::mkdir((dir + "/" + folder).c_str(), 0755);
    for (const Page& page : kPages) {
        SCOPED_TRACE(page.page);
        for (const std::string& sheet : page.sheets)
            write_input(sheet, css_fixture(sheet));
        const std::string html = css_fixture(page.page + ".html");
        ASSERT_FALSE(html.empty());
        write_input(page.page + ".html", html);
        RunResult r = run({page.page + ".html", "/clean"});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(read_file(page.page + ".txt"), css_fixture(page.page + ".txt"));
    }
}

}  // namespace

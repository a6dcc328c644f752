// The record stream through the real binary: escapes both ways, bad
// records among good ones, each record's text equal to its page converted
// alone in both modes and with the options, no state carried from one
// record to the next, large and many records in flat memory, a closed
// standard output, and the arguments it refuses.
#include "e2e_harness.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Turns five bytes into two-character escapes and copies the rest, so the result holds no raw TAB,
// LF, CR or NUL and fits in one field of a record line. The four bytes a, TAB, b, LF become the
// six characters a\tb\n. An empty string stays empty.
std::string
escaped(const std::string& bytes)
{
    std::string out;
    for (char ch : bytes) {
        switch (ch) {
        // The backslash has to be doubled too: otherwise a page with a real backslash followed by
        // the letter n would be read back as a line feed.
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Since escaped() leaves no TAB or LF in either field, the one raw TAB splits key from page and
// the one raw LF ends the record, whatever bytes the two hold.
std::string
record(const std::string& key, const std::string& page)
{
    return escaped(key) + '\t' + escaped(page) + '\n';
}

// The status goes in unescaped, as it is a plain word. An empty text still leaves its TAB, so a
// converted empty page gives the key, ok and a trailing TAB before the LF.
std::string
output_line(const std::string& key, const std::string& status, const std::string& text)
{
    return escaped(key) + '\t' + status + '\t' + escaped(text) + '\n';
}

// Runs the same binary two ways, so that a test can take its expected text from alone(), one
// process for each page, and compare it with what a single records() run gives for many.
class Records : public EndToEnd {
protected:
    // The text of `page` converted alone by the filter form.
    std::string alone(const std::string& page, std::vector<std::string> options = {})
    {
        // The options are taken by value, so putting the form in front leaves the caller's list as
        // it was, and the same list can go to alone() and then to records().
        options.insert(options.begin(), "-");
        RunResult result = run(options, page);
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    // The status is left to the caller, unlike in alone(), because several tests expect the run to
    // fail.
    RunResult records(const std::string& input, std::vector<std::string> options = {})
    {
        options.insert(options.begin(), "--records");
        return run(options, input);
    }
};

// Between them the pages hold LF and CRLF line ends, a last line without one, and a TAB and a
// backslash, which must be escaped on the way in. The word of 300 letters is longer than any line
// length the option sets ask for.
const std::vector<std::string> kPages = {
    "<html><body><h1>Title</h1><p>One &amp; two.<br>Three</p></body></html>\n",
    "<table><tr><td>a</td><td>b</td></tr></table>\r\n<p>after</p>",
    "<a href=\"http://example.com/x\">link</a> and <a href=\"rel.htm\">rel</a>\n",
    "<pre>\tcode\\path\r\n  kept</pre>\n",
    "<ul><li>first<li>second</ul><p>" + std::string(300, 'w') + " end</p>\n",
};

TEST_F(Records, EveryEscapeInKeysAndPagesGoesBothWays)
{
    struct Case {
        std::string key;
        std::string page;
    };
    // The strings with a NUL are given their lengths, 7 and 8, because a std::string made from a
    // bare literal would stop at the NUL and the case would test nothing.
    const std::vector<Case> cases = {
        {"plain", "<p>text</p>"},
        {"back\\slash", "a \\ b"},
        {"tab\tin key", "a\tb"},
        {"lf\nin key", "line one\nline two\n"},
        {"cr\rin key", "cr lf\r\nlone cr\r here"},
        {std::string("nul\0key", 7), std::string("nul\0byte", 8)},
        {"", "empty key"},
    };
    std::string input;
    std::string expected;
    for (const Case& c : cases) {
        input += record(c.key, c.page);
        expected += output_line(c.key, "ok", alone(c.page));
    }
    RunResult result = records(input);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
}

TEST_F(Records, LiteralCrAndTabInThePageAreTakenAsTheyAre)
{
    // Written by hand, since record() would escape these bytes. The first TAB ends the key, the
    // second belongs to the page, the raw CR stays, and the escaped \n after it becomes an LF,
    // which makes a CRLF.
    RunResult result = records("k\t<p>a\tb\r\\nc\rd</p>\n");
    EXPECT_EQ(result.out, output_line("k", "ok", alone("<p>a\tb\r\nc\rd</p>")));
    EXPECT_EQ(result.status, 0);
}

TEST_F(Records, BadRecordsFailAloneAmongGoodOnes)
{
    struct Case {
        std::string line;     // without its LF
        std::string key_out;  // the key as the output line gives it
        std::string error;    // the line on the error stream, after "line 2: "
    };
    // One byte over the limit of 4096. The output line gives the key cut to its first 4096 bytes.
    const std::string long_key(4097, 'k');
    const std::vector<Case> cases = {
        {"no tab here", "no tab here", "bad-record: no TAB after the key"},
        {"", "", "bad-record: no TAB after the key"},
        {"k\tbad \\x escape", "k", "bad-record: unknown escape \\x"},
        {"k\\q\tpage", "k\\\\q", "bad-record: unknown escape \\q"},
        {"k\tends in \\", "k", "bad-record: a backslash ends the line"},
        {"k\tnul after \\\x01", "k", "bad-record: unknown escape: a backslash, then the byte 0x01"},
        {long_key + "\tpage", long_key.substr(0, 4096), "bad-record: the key is longer than 4096 bytes"},
    };
    for (const Case& c : cases) {
        // Cut to 40 characters so that the case with the long key does not fill the log.
        SCOPED_TRACE(c.line.substr(0, 40));
        std::string input = record("first", kPages[0]) + c.line + "\n" + record("third", kPages[1]);
        RunResult result = records(input);
        EXPECT_EQ(result.status, 1);
        // key_out is already in its escaped form and is added as it is; escaped() would double its
        // backslashes again. A bad record keeps its output line, with an empty text, so lines out
        // still match lines in.
        EXPECT_EQ(result.out, output_line("first", "ok", alone(kPages[0])) + c.key_out + "\tbad-record\t\n" +
                                  output_line("third", "ok", alone(kPages[1])));
        EXPECT_EQ(result.err, "line 2: " + c.error + "\n");
    }
}

// The other side of the limit from the 4097-byte key above: 4096 bytes are accepted and come back
// whole.
TEST_F(Records, KeyOfTheLongestLengthIsGood)
{
    std::string key(4096, 'k');
    RunResult result = records(record(key, "x"));
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, output_line(key, "ok", "x"));
}

TEST_F(Records, BadAmpersandGivesTheTextSoFar)
{
    std::string page = "<p>before</p>\n&" + std::string(300, 'a') + " after\n";
    // Calls run() directly because alone() expects status 0, and this page ends with 1 in the
    // filter form as well. What it wrote before failing is the text the record must give.
    RunResult alone_run = run({"-"}, page);
    ASSERT_EQ(alone_run.status, 1);
    RunResult result = records(record("amp", page) + record("next", kPages[0]));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              output_line("amp", "bad-ampersand", alone_run.out) + output_line("next", "ok", alone(kPages[0])));
    EXPECT_EQ(result.err, "line 1: bad-ampersand: bad ampersand code\n");
}

TEST_F(Records, EmptyPagesInputsAndALastLineWithoutLf)
{
    struct Case {
        std::string input;
        std::string out;
    };
    // An empty input gives no output at all. A line holding just a TAB is a good record with an
    // empty key and an empty page, while a wholly empty line is a bad one. A last line without LF
    // is converted, and its output line still ends with one.
    const std::vector<Case> cases = {
        {"", ""},
        {"k\t\n", "k\tok\t\n"},
        {"k\t\n\t\n", "k\tok\t\n\tok\t\n"},
        {"last\t<b>x</b>", "last\tok\tx\n"},
    };
    for (const Case& c : cases) {
        RunResult result = records(c.input);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.out) << escaped(c.input);
    }
}

TEST_F(Records, CtrlZEndsThePageButTheRestIsStillChecked)
{
    RunResult good = records("k\t<p>shown</p>\x1Ahidden \\n\n");
    EXPECT_EQ(good.out, output_line("k", "ok", alone("<p>shown</p>")));
    // The unknown escape \y stands after the 0x1A byte, in the part that is not shown, yet it
    // makes the whole record bad and its text is withheld.
    RunResult bad = records("k\t<p>shown</p>\x1Ahidden \\y\n");
    EXPECT_EQ(bad.out, "k\tbad-record\t\n");
    EXPECT_EQ(bad.status, 1);
}

TEST_F(Records, NoStateCarriesFromOneRecordToTheNext)
{
    // The first, third and fourth pages end with a cell, an anchor or a literal block still open.
    // Anything left over from them would change the text of a later page.
    const std::vector<std::string> pages = {
        "<table><tr><td>open cell",
        "<p>one</p>\n<p>two</p>\nthree<br>four\n",
        "<a href=\"http://x.org/\">open anchor",
        "<xmp>literal <b>",
        "<p>after all of them</p>\n",
    };
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"/url"}, {"--clean"}}) {
        std::string input;
        std::string expected;
        for (size_t i = 0; i < pages.size(); ++i) {
            input += record(std::to_string(i), pages[i]);
            // Each expected text comes from a process of its own, which can hold nothing from the
            // pages before it.
            expected += output_line(std::to_string(i), "ok", alone(pages[i], options));
        }
        RunResult result = records(input, options);
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, expected) << (options.empty() ? "" : options[0]);
    }
}

TEST_F(Records, BothModesAndEveryOptionGiveTheTextOfThePageAlone)
{
    const std::vector<std::vector<std::string>> option_sets = {
        {},
        {"/len=20"},
        {"--len=40"},
        {"/del=tab"},
        {"/url"},
        {"--lf"},
        {"--clean"},
        {"--clean", "--lf"},
        {"--clean", "/len=30", "/url"},
    };
    for (const std::vector<std::string>& options : option_sets) {
        std::string input;
        std::string expected;
        for (size_t i = 0; i < kPages.size(); ++i) {
            std::string key = std::to_string(i);
            input += record(key, kPages[i]);
            expected += output_line(key, "ok", alone(kPages[i], options));
        }
        RunResult result = records(input, options);
        // Joins the options so that a failure names the set it came from.
        std::string shown;
        for (const std::string& option : options)
            shown += option + ' ';
        EXPECT_EQ(result.status, 0) << shown << result.err;
        EXPECT_EQ(result.out, expected) << shown;
    }
}

TEST_F(Records, SuspiciousLengthWarnsOnTheErrorStreamOnly)
{
    RunResult result = records(record("k", "x"), {"/len=2"});
    // The warning must stay off standard output, where it would be read as a record line.
    EXPECT_EQ(result.out, "k\tok\tx\n");
    EXPECT_EQ(result.err, "Suspicious line length specified: 2\n");
}

TEST_F(Records, TenMegabytePageInFlatMemory)
{
    std::string page;
    while (page.size() < 10'000'000)
        page += "<p>A paragraph of text &amp; a <b>bold</b> word,\nand a second line.</p>\n";
    const std::string input = record("big", page) + record("after", kPages[0]);
    RunResult result = records(input);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, output_line("big", "ok", alone(page)) + output_line("after", "ok", alone(kPages[0])));
    // The page streams and its text spills past a megabyte: the run needs
    // a few megabytes more than one of a small page, not the page.  Both
    // peaks count the test's own memory at the fork, the input in it.
    RunResult small = records(record("small", kPages[0]));
    // The small run is made while the big page and its input are still in memory, so both forks
    // start from about the same size. The comparison is skipped unless both peaks were measured.
    if (small.peak_kb > 0 && result.peak_kb > 0) {
        // The margin is 4096 KB, under half of the page's ten million bytes, so a run that held
        // the whole page would go over it.
        EXPECT_LT(result.peak_kb, small.peak_kb + 4 * 1024);
    }
}

TEST_F(Records, HundredThousandSmallRecords)
{
    std::string input;
    std::string expected;
    for (int i = 0; i < 100'000; ++i) {
        std::string n = std::to_string(i);
        // Here the escapes are written out by hand. The page's \n comes back as \r\n, since the
        // text has CRLF line ends: record 7 gives k7, ok, then page 7\r\nbold.
        input += "k" + n + "\t<p>page " + n + "\\n<b>bold</b></p>\n";
        expected += "k" + n + "\tok\tpage " + n + "\\r\\nbold\n";
    }
    RunResult result = records(input);
    EXPECT_EQ(result.status, 0) << result.err.substr(0, 200);
    // Compared with == inside EXPECT_TRUE, so that a failure does not print two strings of nearly
    // 3 MB each.
    EXPECT_TRUE(result.out == expected) << "the outputs differ";
}

// The reader of the texts has gone: the run ends there, with no message,
// by SIGPIPE (141 in a shell); on Windows with status 1.
TEST_F(Records, ClosedStandardOutputEndsTheRunQuietly)
{
    std::string input;
    for (int i = 0; i < 20'000; ++i)
        input += record(std::to_string(i), kPages[i % kPages.size()]);
    // The output of 20,000 records is far more than a pipe holds, so the run is still writing when
    // the reader leaves after 100 bytes.
    console_read_limit = 100;
    RunResult result = records(input);
    // 141 is 128 plus 13, the number of SIGPIPE.
    EXPECT_EQ(result.status, under_runner() ? 1 : 141);
    EXPECT_EQ(result.err, "");
}

// A folder given as standard input says so, in the stream form and in the
// filter form alike.
TEST_F(Records, FolderAsStandardInputSaysSo)
{
    if (under_runner())
        GTEST_SKIP() << "a folder as standard input is a POSIX feature";
    ASSERT_EQ(::mkdir((dir + "/pages").c_str(), 0755), 0);
    standard_input_path = "pages";
    for (const char* form : {"--records", "-"}) {
        RunResult result = run({form});
        EXPECT_EQ(result.status, 1) << form;
        EXPECT_EQ(result.err, "possible error occurred \n  A folder where a file is expected\n") << form;
    }
    standard_input_path.clear();
    ::rmdir((dir + "/pages").c_str());
}

TEST_F(Records, FilespecsAndOutputFolderAreRefused)
{
    write_input("page.htm", kPages[0]);
    // The record on standard input is a good one, so the empty output shows that the argument
    // alone stops the run before anything is converted.
    RunResult with_spec = records(record("k", "x"), {"page.htm"});
    EXPECT_EQ(with_spec.status, 1);
    EXPECT_EQ(with_spec.out, "");
    EXPECT_EQ(with_spec.err, "--records takes no filespec: page.htm\n");
    // The dash that selects the filter form by itself counts as a filespec beside --records.
    RunResult with_dash = records(record("k", "x"), {"-"});
    EXPECT_EQ(with_dash.err, "--records takes no filespec: -\n");
    RunResult with_out = records(record("k", "x"), {"/out=."});
    EXPECT_EQ(with_out.status, 1);
    EXPECT_EQ(with_out.err, "--records takes no output folder \n");
}

TEST_F(Records, TypedAtThePromptItIsAnIgnoredOption)
{
    write_input("page.htm", "<p>typed</p>\n");
    // No arguments are given, and the second parameter is the line typed at the prompt. The page
    // is converted into page.txt as usual, so --records there does not switch to the stream form.
    RunResult result = run({}, "page.htm --records\n");
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_file("page.txt"), "typed\r\n");
}

// The WARC reader of examples/ on its WARC file, made by wget from the
// example pages: each record's text is its page's, converted alone.
TEST_F(Records, WarcExampleGivesEachPageItsOwnText)
{
    if (std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3 is not installed";
    const std::string source = UNTAG_SOURCE_DIR;
    const std::string records_file = dir + "/pages.rec";
    // The paths stand in single quotes so that the shell keeps a folder name with spaces in one
    // piece.
    std::string command = "python3 '" + source + "/examples/warc_records.py' '" + source +
                          "/examples/pages.warc.gz' > '" + records_file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(records_file, std::ios::binary);
    std::stringstream input;
    input << in.rdbuf();
    std::string expected;
    // The names must follow the order of the records in the archive, because output lines come in
    // input order and the whole output is compared at once.
    for (const char* name : {"links", "table", "entities", "listing"}) {
        std::ifstream page(source + "/examples/" + name + ".htm", std::ios::binary);
        std::stringstream bytes;
        bytes << page.rdbuf();
        expected +=
            output_line(std::string("http://127.0.0.1:8765/") + name + ".htm", "ok", alone(bytes.str(), {"--clean"}));
    }
    RunResult result = records(input.str(), {"--clean"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
}

}  // namespace

namespace {

// A record's page reads its own <style> and style= but no linked sheet,
// which a record has no folder to find in; nothing of one record's sheets
// reaches the next.
TEST_F(Records, StylesOfTheRecordsOwnOnly)
{
    // This sheet really exists in the test's folder and would hide the class h, so the word
    // "linked" in the expected text shows that it was not read.
    write_input("site.css", ".h { display: none }");
    std::string first =
        "<link rel=stylesheet href=site.css><style>.s{display:none}</style>"
        "<p class=h>linked</p><p class=s>styled</p><p style=\"display:none\">inline</p>end";
    // Uses the class s without a style of its own. If the first record's rule were still in force,
    // "kept" would be missing.
    std::string second = "<p class=s>kept</p>";
    RunResult r = records(record("a", first) + record("b", second), {"--clean"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, output_line("a", "ok", "linked\r\n\r\nend\r\n") + output_line("b", "ok", "kept\r\n"));
}

}  // namespace

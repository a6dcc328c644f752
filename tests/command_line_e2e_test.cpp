// The command line as a Linux user meets it, through the real binary:
// "--" alone ending the options, --quiet, and a standard output whose
// reader has gone.
#include "e2e_harness.h"

#include <ostream>
#include <string>
#include <vector>

namespace {

// One run: its arguments (or a shell script), standard input, and what it
// gives back; `texts` are the text files it leaves, by name and bytes.
struct LineCase {
    const char* label;
    std::vector<std::string> args;
    std::string script;  // run with /bin/sh when set; $UNTAG is the program
    std::string input;
    std::string out;
    std::string err;
    int status = 0;
    std::vector<std::pair<std::string, std::string>> texts = {};
};

void
PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.label;
}

const std::string kLongLine = "<p>one two three four</p>";

std::vector<LineCase>
line_cases()
{
    const std::string exceeded = "Exceedingly long line encountered\n";
    // clang-format off
    return {
        // "--" alone: every argument after it is a file specification.
        {"DashNameAfterTheEnd", {"--", "-x.html"}, "", "", created("-x.txt"), "", 0, {{"-x.txt", "dash"}}},
        {"OptionsBeforeTheEndCount", {"--clean", "--", "-l.html"}, "", "", created("-l.txt"), "", 0,
         {{"-l.txt", "length\r\n"}}},
        {"LongWordAfterTheEndIsAName", {"a.htm", "--", "--url"}, "", "", created("a.txt"),
         "Invalid filespec --url\n" + kNoMatch, 1, {{"a.txt", "a"}}},
        {"SecondEndIsAName", {"--", "--"}, "", "", "", "Invalid filespec --\n" + kNoMatch, 1},
        {"RecordsAfterTheEndIsAName", {"--", "--records"}, "", "", "", "Invalid filespec --records\n" + kNoMatch, 1},
        {"DashAfterTheEndIsStandardInput", {"--", "-"}, "", "<b>in</b>", "in", "", 0},
        {"NothingAfterTheEnd", {"--clean", "--"}, "", "", "", "Invalid filespec \n" + kNoSpecGiven, 1},
        {"ShellGlobAfterTheEnd", {}, "$UNTAG -- *.html", "", created_in_turn({"-l.txt", "-x.txt"}), "", 0,
         {{"-l.txt", "length"}, {"-x.txt", "dash"}}},
        // Without it a name the glob gives that begins with '-' is an option.
        {"ShellGlobWithoutTheEnd", {}, "$UNTAG *.html", "", "", "Missing length value \n", 1},
        // --quiet: no "working..." and no "Created ascii file" lines.
        {"Quiet", {"--quiet", "a.htm"}, "", "", "", "", 0, {{"a.txt", "a"}}},
        {"QuietKeepsWarnings", {"long.htm", "--quiet", "--len=4"}, "", "",
         "Suspicious line length specified: 4\n" + exceeded, "", 0,
         {{"long.txt", "one\r\ntwo\r\nthre\r\ne\r\nfour"}}},
        {"QuietKeepsErrors", {"--quiet", "a.htm", "none.htm"}, "", "", "", "Invalid filespec none.htm\n" + kNoMatch,
         1, {{"a.txt", "a"}}},
        // Typed at the prompt it is cut at each '-': "/q", ignored.
        {"QuietTypedIsIgnored", {}, "", "a.htm --quiet\n", "html filename: " + created("a.txt"), "", 0,
         {{"a.txt", "a"}}},
        // So is --base=: "/b", ignored, its folder never looked for.
        {"BaseTypedIsIgnored", {}, "", "a.htm --base=nowhere\n", "html filename: " + created("a.txt"), "", 0,
         {{"a.txt", "a"}}},
    };
    // clang-format on
}

class CommandLine : public EndToEnd, public ::testing::WithParamInterface<LineCase> {};

TEST_P(CommandLine, RunsAsGiven)
{
    const LineCase& c = GetParam();
    write_input("a.htm", "<p>a</p>");
    write_input("-x.html", "<p>dash</p>");
    write_input("-l.html", "<p>length</p>");
    write_input("long.htm", kLongLine);
    RunResult r = c.script.empty() ? run(c.args, c.input) : run_shell(c.script, c.input);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    size_t texts = 0;
    for (const std::string& name : listing())
        texts += name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0;
    EXPECT_EQ(texts, c.texts.size());
    for (const auto& [name, bytes] : c.texts)
        EXPECT_EQ(read_file(name), bytes) << name;
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLine, ::testing::ValuesIn(line_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- A reader that has gone ----------------------------------------------------

struct GoneCase {
    const char* label;
    std::vector<std::string> args;
    std::string err;  // the console lines before the end, on the error stream
    std::vector<std::string> texts;
};

void
PrintTo(const GoneCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<GoneCase>
gone_cases()
{
    // clang-format off
    return {
        {"Filter", {"-"}, "", {}},
        {"CleanFilter", {"-", "--clean", "--lf"}, "", {}},
        // The pages before it are converted; the run ends at the filter.
        {"FilterAmongNames", {"a.htm", "-", "b.htm"}, created("a.txt"), {"a.txt"}},
        {"Records", {"--records"}, "", {}},
    };
    // clang-format on
}

class ReaderGone : public EndToEnd, public ::testing::WithParamInterface<GoneCase> {};

// `untag - < big.html | head -c 100`: the run ends at once and quietly, by
// SIGPIPE on POSIX (141 in a shell), with status 1 on Windows.
TEST_P(ReaderGone, EndsTheRunQuietly)
{
    const GoneCase& c = GetParam();
    write_input("a.htm", "<p>a</p>");
    write_input("b.htm", "<p>b</p>");
    std::string page;
    for (int i = 0; i < 20'000; ++i)
        page.append("<p>line ").append(std::to_string(i)).append(" of a long page</p>\n");
    std::string input = page;
    if (c.args.front() == "--records") {
        input.clear();
        for (int i = 0; i < 2'000; ++i)
            input.append("k")
                .append(std::to_string(i))
                .append("\t<p>a page of some length, number ")
                .append(std::to_string(i))
                .append("</p>\n");
    }
    console_read_limit = 100;
    RunResult r = run(c.args, input);
    EXPECT_EQ(r.status, under_runner() ? 1 : 141);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.size(), 100u);
    EXPECT_EQ(exists("a.txt"), !c.texts.empty());
    EXPECT_FALSE(exists("b.txt"));
}

INSTANTIATE_TEST_SUITE_P(StandardOutput, ReaderGone, ::testing::ValuesIn(gone_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A standard output that fails otherwise keeps its message.
TEST_F(EndToEnd, FullStandardOutputKeepsItsMessage)
{
    if (under_runner())
        GTEST_SKIP() << "/dev/full is a Linux device";
    write_input("page.htm", "<p>a page</p>");
    for (const std::string script :
         {"$UNTAG - < page.htm > /dev/full", "printf 'k\\tx\\n' | $UNTAG --records > /dev/full"}) {
        SCOPED_TRACE(script);
        RunResult r = run_shell(script);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "possible error occurred \n  No space left on device\n");
    }
}

}  // namespace

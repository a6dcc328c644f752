// The filter form through the real binary: "-" converts standard input to
// standard output with every option, in both modes, and its text is what
// the file form writes; --lf gives LF line ends; a closed pipe is a failed
// write; "-" among other names.
#include "e2e_harness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string
read_source(const fs::path& relative)
{
    std::ifstream in(fs::path(UNTAG_SOURCE_DIR) / relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing " << relative;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program the harness runs, started here without it.
const char*
binary()
{
    const char* chosen = std::getenv("UNTAG_TEST_BINARY");
    return chosen != nullptr && *chosen != 0 ? chosen : UNTAG_BINARY;
}

// The text with each CR LF as LF.
std::string
lf_only(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    }
    return out;
}

// A page of the examples and of the clean fixtures, and an inline page on
// which every option shows, with a table left open at its end.
const std::string kPage =
    "<p>one two three four five six seven eight nine ten</p>\r\n"
    "<a href=\"http://example.org/\">site</a> &amp; more\r\n"
    "<table><tr><td>a</td><td>b</td></tr></table>end<br>\x1A"
    "after Ctrl-Z";

struct FilterCase {
    const char* label;
    std::string page;  // a path in the source tree, or the page itself
    std::vector<std::string> options;
};

void
PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<FilterCase>
filter_cases()
{
    return {
        {"InlinePage", kPage, {}},
        {"InlinePageUrl", kPage, {"/url"}},
        {"InlinePageLen20", kPage, {"/len=20"}},
        {"InlinePageLen4Warns", kPage, {"/len=4"}},
        {"InlinePageDelTab", kPage, {"/del=tab"}},
        {"InlinePageLf", kPage, {"--lf"}},
        {"InlinePageCleanLenLf", kPage, {"--clean", "/len=20", "--lf"}},
        {"ExampleTable", "examples/table.htm", {}},
        {"ExampleTableDel", "examples/table.htm", {"/del=,"}},
        {"ExampleLinksUrl", "examples/links.htm", {"/url", "--lf"}},
        {"ExampleListing", "examples/listing.htm", {"/len=40"}},
        {"ExampleDosFile", "examples/dosfile.htm", {"--lf"}},
        {"CleanExslt", "tests/fixtures/clean/exslt-intro.htm", {"/clean"}},
        {"CleanFfiUrlLf", "tests/fixtures/clean/ffi-memory.htm", {"--clean", "/url", "--lf"}},
        {"CleanW3mLen60", "tests/fixtures/clean/w3m-story.htm", {"/clean", "/len=60", "/del=|"}},
    };
}

class Filter : public EndToEnd, public ::testing::WithParamInterface<FilterCase> {};

// The filter writes to standard output what the file form writes into the
// text file, with only the text there.
TEST_P(Filter, WritesTheTextOfTheFileFormToStandardOutput)
{
    const FilterCase& c = GetParam();
    const std::string page = c.page.find('<') != std::string::npos ? c.page : read_source(c.page);
    write_input("a.htm", page);
    std::vector<std::string> file_args = {"a.htm"};
    file_args.insert(file_args.end(), c.options.begin(), c.options.end());
    RunResult file_form = run(file_args);
    ASSERT_EQ(file_form.status, 0) << file_form.err;
    const std::string text = read_file("a.txt");

    std::vector<std::string> filter_args = c.options;
    filter_args.insert(filter_args.begin(), "-");
    RunResult r = run(filter_args, page);

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, text);
    const bool lf = std::find(c.options.begin(), c.options.end(), "--lf") != c.options.end();
    EXPECT_EQ(r.out.find("\r\n") == std::string::npos, lf || text.find("\r\n") == std::string::npos);
    // The warnings of the file form go to the error stream, nothing else.
    const std::string warnings = file_form.out.substr(0, file_form.out.find("working..."));
    EXPECT_EQ(r.err, warnings + file_form.out.substr(warnings.size() + 10,
                                                     file_form.out.find("\nCreated") - warnings.size() - 10));
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.htm", "a.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Pages, Filter, ::testing::ValuesIn(filter_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

using FilterForm = EndToEnd;

TEST_F(FilterForm, LfLineEndsInTextFilesAndTheFilter)
{
    write_input("a.htm", "one<br>two\r\nthree<table><tr><td>x</td></tr></table>\r\nlone\rCR");
    RunResult r = run({"a.htm", "--lf"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt"));
    const std::string lf = read_file("a.txt");
    EXPECT_EQ(lf, "one\ntwo\nthreex;\n\nlone\rCR");
    run({"a.htm"});
    EXPECT_EQ(lf_only(read_file("a.txt")), lf);
    // A lone CR in the page stays, also right before a line end.
    EXPECT_EQ(run({"-", "--lf"}, "x\r<br>y").out, "x\r\ny");
    EXPECT_EQ(run({"-"}, "x\r<br>y").out, "x\r\r\ny");
}

TEST_F(FilterForm, LargePageThroughThePipeIsWholeInBothLineEnds)
{
    std::string page;
    for (int i = 0; page.size() < 3'000'000; ++i)
        page += "<p>line " + std::to_string(i) + " of a long page &amp; its text</p>\n";
    RunResult dos = run({"-"}, page);
    RunResult lf = run({"-", "--lf"}, page);
    EXPECT_EQ(dos.status, 0);
    EXPECT_EQ(lf.status, 0);
    EXPECT_GT(dos.out.size(), 2'000'000u);
    EXPECT_EQ(lf_only(dos.out), lf.out);
    EXPECT_EQ(std::count(lf.out.begin(), lf.out.end(), '\r'), 0);
}

TEST_F(FilterForm, DashAmongNamesIsConvertedInItsPlaceAndTheConsoleGoesToTheErrorStream)
{
    write_input("a.htm", "<p>first one</p>");
    write_input("b.htm", "<p>last one</p>");
    RunResult r = run({"a.htm", "-", "b.htm", "/len=5"}, "from <b>the</b> pipeline");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "from\r\nthe\r\npipel\r\nine");
    EXPECT_EQ(r.err, created("a.txt") + "Exceedingly long line encountered\n" + created("b.txt"));
    EXPECT_EQ(read_file("a.txt"), "first\r\none");
    EXPECT_EQ(read_file("b.txt"), "last\r\none");
}

TEST_F(FilterForm, MarkupModesCarryIntoAndOutOfTheFilter)
{
    write_input("a.htm", "<table><tr><td>open\nrow");
    write_input("c.htm", "still\nin the table</table>\nout");
    RunResult r = run({"a.htm", "-", "c.htm"}, "piped\nrow");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("a.txt"), "openrow");
    EXPECT_EQ(r.out, "pipedrow");
    EXPECT_EQ(read_file("c.txt"), "stillin the table\r\nout");
}

TEST_F(FilterForm, EmptyInputGivesNoText)
{
    RunResult r = run({"-"}, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST_F(FilterForm, ReadErrorIsPossibleError)
{
    if (under_runner())
        GTEST_SKIP() << "standard input as a folder is a Linux feature";
    // Standard input opened on a folder: every read fails.
    pid_t child = ::fork();
    if (child == 0) {
        FILE* in = std::freopen(dir.c_str(), "r", stdin);
        if (in == nullptr)
            ::_exit(127);
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(binary(), binary(), "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
}

// Standard output a pipe whose reader has gone before the first write: the
// run ends there by SIGPIPE, as a pipe's writer does, with no message.
TEST_F(FilterForm, ClosedPipeEndsTheRunBySigpipe)
{
    if (under_runner())
        GTEST_SKIP() << "the pipe signal is a POSIX feature";
    std::string page(200'000, 'x');
    write_file("page.htm", page);
    int out[2];
    int err[2];
    ASSERT_EQ(::pipe(out), 0);
    ASSERT_EQ(::pipe(err), 0);
    pid_t child = ::fork();
    if (child == 0) {
        std::signal(SIGPIPE, SIG_DFL);
        FILE* in = std::freopen((dir + "/page.htm").c_str(), "r", stdin);
        if (in == nullptr)
            ::_exit(127);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        ::close(out[0]);
        ::close(out[1]);
        ::close(err[0]);
        ::close(err[1]);
        ::execl(binary(), binary(), "-", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(out[0]);  // no reader: the first write fails
    ::close(out[1]);
    ::close(err[1]);
    std::string errors;
    char block[256];
    for (ssize_t n; (n = ::read(err[0], block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        errors.append(block, static_cast<size_t>(n));
    }
    ::close(err[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    EXPECT_EQ(errors, "");
}

TEST_F(FilterForm, TypedLineCannotNameStandardInput)
{
    RunResult r = run({}, "-\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "html filename: ");
    EXPECT_EQ(r.err, "Invalid filespec \n" + kNoSpec);
}

}  // namespace

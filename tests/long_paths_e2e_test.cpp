// Paths of any length on the command line, through the real binary: an
// absolute path of 300 characters and a relative one of 30 folders, named
// as they are, through the shell's globs and through find -exec ... +,
// and what the system says when a path is longer than it takes.
#include "e2e_harness.h"

#include <algorithm>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The relative folder: level01/level02/.../level30.
std::string
thirty_levels()
{
    std::string folder;
    for (int i = 1; i <= 30; ++i)
        folder += (i == 1 ? "level" : "/level") + std::string(i < 10 ? "0" : "") + std::to_string(i);
    return folder;
}

// The lines of a console text, sorted: find hands over names in the order
// of the folder.
std::vector<std::string>
sorted_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

struct LongPathCase {
    const char* label;
    // The arguments, or a shell script when `script` is set; ABS stands
    // for the absolute folder, REL for the relative one.
    std::vector<std::string> args;
    std::string script;
    // The text files written, by the same names; the console is their
    // Created lines, in any order for find.
    std::vector<std::string> texts;
    bool clean = false;
    // The shell or find names the absolute folder as Linux does, which a
    // Windows program reads as an option.
    bool linux_paths = false;
};

void
PrintTo(const LongPathCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<LongPathCase>
long_path_cases()
{
    // clang-format off
    return {
        {"AbsolutePathOf300Characters", {"ABS/page.html"}, "", {"ABS/page.txt"}},
        {"RelativePathOf30Folders", {"REL/page.html"}, "", {"REL/page.txt"}},
        {"QuotedWildcardOfEachFolder", {"ABS/*.html", "REL/*.html", "--clean"}, "",
         {"ABS/other.txt", "ABS/page.txt", "REL/other.txt", "REL/page.txt"}, true},
        {"ShellGlobOverTheAbsolutePath", {}, "$UNTAG ABS/*.html", {"ABS/other.txt", "ABS/page.txt"}, false, true},
        {"ShellGlobOverTheRelativePath", {}, "$UNTAG --clean REL/*.html", {"REL/other.txt", "REL/page.txt"}, true},
        {"FindExecOverTheRelativeTree", {}, "find level01 -name '*.html' -exec $UNTAG --clean {} +",
         {"REL/other.txt", "REL/page.txt"}, true},
        {"FindExecOverTheAbsoluteTree", {}, "find ABS -name '*.html' -exec $UNTAG --clean {} +",
         {"ABS/other.txt", "ABS/page.txt"}, true, true},
    };
    // clang-format on
}

class LongPaths : public EndToEnd, public ::testing::WithParamInterface<LongPathCase> {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        // A Windows program names the root by its drive: wine's Z: is /.
        std::string root = under_runner() ? "Z:" + dir : dir;
        std::string folder = "a-rather-long-folder-name/with/several/levels/";
        folder += std::string(300 - root.size() - 1 - folder.size() - std::string("/page.html").size(), 'p');
        absolute = root + "/" + folder;
        relative_folder = folder;
        ASSERT_EQ((absolute + "/page.html").size(), 300u);
        for (const std::string& place : {folder, thirty_levels()}) {
            write_input(place + "/page.html", "<p>a page</p>");
            write_input(place + "/other.html", "<p>another page</p>");
        }
    }

    // ABS and REL in a text replaced by the folders.
    std::string placed(std::string text) const
    {
        for (size_t at; (at = text.find("ABS")) != std::string::npos;)
            text.replace(at, 3, absolute);
        for (size_t at; (at = text.find("REL")) != std::string::npos;)
            text.replace(at, 3, thirty_levels());
        return text;
    }

    // The same folder below the test's folder, for reading the files.
    std::string local(std::string text) const
    {
        if (text.compare(0, 3, "ABS") == 0)
            return relative_folder + text.substr(3);
        return placed(text);
    }

    std::string absolute;
    std::string relative_folder;
};

TEST_P(LongPaths, AreConvertedAsNamed)
{
    const LongPathCase& c = GetParam();
    if (c.linux_paths && under_runner())
        GTEST_SKIP() << "the shell and find give Linux paths; a Windows program takes Z:/tmp/... (the other rows)";
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(placed(arg));
    RunResult r = c.script.empty() ? run(args) : run_shell(placed(c.script));

    std::string console;
    for (const std::string& text : c.texts)
        console += created(placed(text));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(sorted_lines(r.out), sorted_lines(console));
    EXPECT_EQ(r.err, "");
    for (const std::string& text : c.texts) {
        bool other = text.find("other") != std::string::npos;
        std::string words = other ? "another page" : "a page";
        EXPECT_EQ(read_file(local(text)), c.clean ? words + "\r\n" : words) << text;
    }
}

INSTANTIATE_TEST_SUITE_P(CommandLine, LongPaths, ::testing::ValuesIn(long_path_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Wildcards past 79 characters are a pattern like any other.
TEST_F(EndToEnd, LongPatternsMatch)
{
    write_input("a.htm", "<p>a</p>");
    for (size_t stars : {76u, 3996u}) {
        SCOPED_TRACE(stars);
        RunResult r = run({std::string(stars, '*') + ".htm"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, created("a.txt"));
        EXPECT_EQ(r.err, "");
    }
}

// --- Past what the system takes -----------------------------------------------

struct TooLongCase {
    const char* label;
    std::vector<std::string> args;
    std::string err;
};

void
PrintTo(const TooLongCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<TooLongCase>
too_long_cases()
{
    const std::string name300 = std::string(296, 'n') + ".htm";
    const std::string path5000 = [] {
        std::string path;
        while (path.size() < 5000)
            path += "folder/";
        return path + "*.htm";
    }();
    const std::string name255 = std::string(255, 'm');
    // clang-format off
    return {
        {"NameOf300Characters", {name300}, "Invalid filespec " + name300 + "\n  File name too long\n"},
        {"PathOf5000Characters", {path5000}, "Invalid filespec " + path5000 + "\n  File name too long\n"},
        // A name the folder holds, whose text file's name would be too long.
        {"OutputNamePastTheLimit", {"m*"}, "Can't open output file " + name255 + ".txt\n  File name too long\n"},
    };
    // clang-format on
}

class TooLong : public EndToEnd, public ::testing::WithParamInterface<TooLongCase> {};

TEST_P(TooLong, GivesTheSystemsReason)
{
    if (under_runner())
        GTEST_SKIP() << "the length a path may have is the host's own";
    const TooLongCase& c = GetParam();
    write_input(std::string(255, 'm'), "<p>m</p>");
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(listing(), std::vector<std::string>{std::string(255, 'm')});
}

INSTANTIATE_TEST_SUITE_P(Host, TooLong, ::testing::ValuesIn(too_long_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

// The run driver through the real binary: file specifications and the names
// they give, the prompt, the order of matches, what never matches, every
// refusal, and the start-time filter.
#include "e2e_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Every file and folder below `top`, relative to it, with '/' between
// folders; folders end in '/'.  Links are listed, never followed.
std::set<std::string>
tree(const std::string& top)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top)) {
        std::string name = fs::relative(entry.path(), top).generic_string();
        if (entry.is_directory() && !entry.is_symlink())
            name += '/';
        names.insert(name);
    }
    return names;
}

// A host path written as a DOS path: every '/' becomes '\'.
std::string
dos_form(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string
replace_all(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A folder name that brings a path in it close to the 79-character limit.
const std::string kLongFolder(69, 'd');

// --- File specifications and the names they give ----------------------------

struct NameCase {
    const char* label;
    std::vector<std::pair<std::string, std::string>> files;  // host path, bytes
    std::string run_from;                                    // folder the run starts in ("" for the top)
    std::string filespec;                                    // "<top>" stands for the top folder as a DOS path
    std::string shown;                                       // the output name in "Created ascii file "
    std::string written;                                     // host path of the output file
    std::string text;                                        // the bytes it must hold
    bool host_drive = false;                                 // the drive is Linux's one host drive
};

// Test names and failure messages show the case by its label.
void
PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<NameCase>
name_cases()
{
    const std::string in_sub = "<b>in sub</b>";
    const std::string decoy = "<i>the file in the current folder</i>";
    const std::string stars75(75, '*');
    // clang-format off
    return {
        {"BackslashFolder", {{"sub/A.HTM", in_sub}, {"A.HTM", decoy}}, "",
         "sub\\*.htm", "sub\\A.txt", "sub/A.txt", "in sub"},
        {"SlashFolder", {{"sub/A.HTM", in_sub}, {"A.HTM", decoy}}, "",
         "sub/*.htm", "sub/A.txt", "sub/A.txt", "in sub"},
        {"MixedSeparators", {{"sub/deep/A.HTM", in_sub}}, "",
         "sub/deep\\*.htm", "sub/deep\\A.txt", "sub/deep/A.txt", "in sub"},
        {"CurrentFolder", {{"INDEX.HTM", "<p>index</p>"}}, "",
         "*.htm", "INDEX.txt", "INDEX.txt", "index"},
        {"DottedFolder", {{"web.old/A.HTM", in_sub}}, "",
         "web.old\\*.htm", "web.old\\A.txt", "web.old/A.txt", "in sub"},
        {"ParentFolder", {{"web/A.HTM", in_sub}, {"other/A.HTM", decoy}}, "other",
         "..\\web\\*.htm", "..\\web\\A.txt", "web/A.txt", "in sub"},
        {"NameWithoutDot", {{"pages/README", "read <u>me</u>"}}, "",
         "pages\\*.*", "pages\\README.txt", "pages/README.txt", "read me"},
        {"LastDotOfTheName", {{"a.b.htm", "two dots"}}, "",
         "*.htm", "a.b.txt", "a.b.txt", "two dots"},
        {"DotsInFolderAndName", {{"web.old/dist.news.html", in_sub}}, "",
         "web.old\\*.html", "web.old\\dist.news.txt", "web.old/dist.news.txt", "in sub"},
        {"FolderInOtherCase", {{"web/A.HTM", in_sub}}, "",
         "WEB\\*.HTM", "WEB\\A.txt", "web/A.txt", "in sub"},
        {"FoldersInOtherCase", {{"Web/Pages/A.HTM", in_sub}}, "",
         "wEB/pages\\*.htm", "wEB/pages\\A.txt", "Web/Pages/A.txt", "in sub"},
        {"DriveRelative", {{"A.HTM", in_sub}}, "",
         "c:*.htm", "c:A.txt", "A.txt", "in sub", true},
        {"DriveRelativeFolder", {{"sub/A.HTM", in_sub}, {"A.HTM", decoy}}, "",
         "C:sub\\*.htm", "C:sub\\A.txt", "sub/A.txt", "in sub", true},
        {"DriveAbsolute", {{"web/A.HTM", in_sub}, {"A.HTM", decoy}}, "",
         "c:<top>\\web\\*.htm", "c:<top>\\web\\A.txt", "web/A.txt", "in sub", true},
        {"RootAbsolute", {{"web/A.HTM", in_sub}, {"A.HTM", decoy}}, "",
         "<top>\\web\\*.htm", "<top>\\web\\A.txt", "web/A.txt", "in sub", true},
        {"CaseOfLetters", {{"a.htm", "small"}}, "",
         "*.HTM", "a.txt", "a.txt", "small"},
        {"QuestionMark", {{"a1.htm", "one"}, {"a22.htm", "two"}}, "",
         "a?.htm", "a1.txt", "a1.txt", "one"},
        {"TrailingBlanks", {{"a.htm", "blank"}}, "",
         "a.htm   ", "a.txt", "a.txt", "blank"},
        {"SpecOf79Characters", {{"a.htm", "long pattern"}}, "",
         stars75 + ".htm", "a.txt", "a.txt", "long pattern"},
        {"PathsOf79Characters", {{kLongFolder + "/ABCDE.htm", "full path"}}, "",
         kLongFolder + "\\*.htm", kLongFolder + "\\ABCDE.txt", kLongFolder + "/ABCDE.txt",
         "full path"},
        {"OutputNameOf79Characters", {{kLongFolder + "/READM", "no dot"}}, "",
         kLongFolder + "\\*", kLongFolder + "\\READM.txt", kLongFolder + "/READM.txt", "no dot"},
    };
    // clang-format on
}

class EndToEndNames : public EndToEnd, public ::testing::WithParamInterface<NameCase> {};

TEST_P(EndToEndNames, ConvertsTheMatchIntoItsOwnFolder)
{
    const NameCase& c = GetParam();
    if (c.host_drive && under_runner())
        GTEST_SKIP() << "drives and absolute host paths differ under a runner";
    for (const auto& [name, bytes] : c.files)
        write_input(name, bytes);
    if (!c.run_from.empty())
        fs::create_directories(dir + "/" + c.run_from);
    std::set<std::string> before = tree(dir);

    const std::string top = dos_form(dir);
    RunResult r = run_in(c.run_from, {replace_all(c.filespec, "<top>", top)});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, created(replace_all(c.shown, "<top>", top)));
    EXPECT_EQ(read_file(c.written), c.text);
    // The one new file is the output, in the folder of its input.
    std::set<std::string> expected = before;
    expected.insert(c.written);
    EXPECT_EQ(tree(dir), expected);
}

INSTANTIATE_TEST_SUITE_P(FileSpecifications, EndToEndNames, ::testing::ValuesIn(name_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// The example of the tool's documentation, as an absolute DOS path.
TEST_F(EndToEnd, RoadOfOneFile)
{
    if (under_runner())
        GTEST_SKIP() << "absolute host paths differ under a runner";
    write_input("web/A.HTM", "<p>Hello &amp; welcome<br>world</p>");
    const std::string web = "c:" + dos_form(dir) + "\\web\\";

    RunResult r = run({web + "*.htm"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created(web + "A.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("web/A.txt"), "Hello & welcome\r\nworld");
}

// Names with several dots, everywhere on Linux and Windows hosts: each
// page keeps its own text file, named up to the last dot.
TEST_F(EndToEnd, SeveralDotsGiveEachPageItsOwnTextFile)
{
    const std::vector<std::pair<std::string, std::string>> pages = {
        {"dist.html", "dist.txt"},
        {"dist.news.html", "dist.news.txt"},
        {"thumbv8m.base-none-eabi.html", "thumbv8m.base-none-eabi.txt"},
        {"thumbv8m.main-none-eabi.html", "thumbv8m.main-none-eabi.txt"},
    };
    std::string console;
    for (const auto& [page, text] : pages) {
        write_input(page, "<p>" + page + "</p>");
        console += created(text);
    }

    RunResult r = run({"*.html"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, console);
    for (const auto& [page, text] : pages)
        EXPECT_EQ(read_file(text), page) << text;
    EXPECT_EQ(listing().size(), 2 * pages.size());
}

// A pattern ending in '.' asks for names without an extension.
TEST_F(EndToEnd, PatternEndingInADotMatchesNamesWithoutExtension)
{
    write_input("README", "<p>read me</p>");
    write_input("readme2", "<p>two</p>");
    write_input("a.htm", "<p>page</p>");
    write_input("readme.md", "<p>mark down</p>");

    RunResult r = run({"*."});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, created("README.txt") + created("readme2.txt"));
    EXPECT_FALSE(exists("a.txt"));
    EXPECT_FALSE(exists("readme.txt"));

    r = run({"read*."});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("README.txt") + created("readme2.txt"));
    r = run({"*.htm."});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt"));
}

// Folders are found as DOS finds them: the exact name first, else the one
// that differs only in case; two that differ only in case and neither
// exact match nothing.
TEST_F(EndToEnd, ExactFolderWinsAndTwoOtherCasesMatchNothing)
{
    if (under_runner())
        GTEST_SKIP() << "a Windows host has one folder for both names";
    write_input("Web/a.htm", "<p>upper</p>");
    write_input("web/a.htm", "<p>lower</p>");

    RunResult r = run({"web\\*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("web\\a.txt"));
    EXPECT_EQ(read_file("web/a.txt"), "lower");
    EXPECT_FALSE(exists("Web/a.txt"));

    r = run({"WEB\\*.htm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Invalid filespec WEB\\*.htm\n  two folders differ only in letter case: Web, web\n");
    EXPECT_FALSE(exists("Web/a.txt"));
}

// --- Refusals: an error line, status 1, nothing written --------------------

struct RefusalCase {
    const char* label;
    std::vector<std::string> files;    // written with a small page
    std::vector<std::string> folders;  // made empty
    std::vector<std::string> args;
    std::string typed;  // standard input
    std::string out;
    std::string err;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<RefusalCase>
refusal_cases()
{
    const std::string long_input = kLongFolder + "\\ABCDEFGHIJ.htm";
    const std::string long_output = kLongFolder + "\\README12.txt";
    // clang-format off
    return {
        {"NoMatch", {"a.htm"}, {}, {"*.xyz"}, "", "", "Invalid filespec *.xyz\n" + kNoMatch},
        {"NoSuchFolder", {"a.htm"}, {}, {"none\\*.htm"}, "", "", "Invalid filespec none\\*.htm\n" + kNoMatch},
        {"OnlyAFolderMatches", {}, {"page.htm"}, {"*.htm"}, "", "", "Invalid filespec *.htm\n" + kNoMatch},
        {"OnlyOptions", {"a.htm"}, {}, {"/url"}, "", "", "Invalid filespec \n" + kNoSpecGiven},
        {"SlashPathIsAnOption", {"a.htm", "web/a.htm"}, {}, {"/web/a.htm"}, "", "",
         "Invalid filespec \n" + kNoSpecGiven},
        {"EmptyArgument", {"a.htm"}, {}, {""}, "", "", "Invalid filespec \n" + kNoSpecGiven},
        {"FolderPartOnly", {"sub/a.htm"}, {}, {"sub\\"}, "", "", "Invalid filespec sub\\\n" + kNoMatch},
        {"OutputIsAFolder", {"a.htm"}, {"a.txt"}, {"*.htm"}, "", "",
         "Can't open output file a.txt\n  a folder has this name\n"},
        // The paths composed from the typed line keep its 79 characters.
        {"TypedInputPathOver79", {kLongFolder + "/ABCDEFGHIJ.htm"}, {}, {}, kLongFolder + "\\*.htm\n",
         "html filename: ", "Invalid filespec " + long_input + "\n" + kTooLong},
        {"TypedOutputNameOver79", {kLongFolder + "/README12"}, {}, {}, kLongFolder + "\\*\n", "html filename: ",
         "Invalid filespec " + long_output + "\n" + kTooLong},
        {"AFolder", {"docs/a.html"}, {}, {"docs"}, "", "",
         "Invalid filespec docs\n  a folder: give a file specification inside it, such as docs/*.html, or run "
         "untag-tree docs\n"},
        {"AFolderWithBackslashes", {"web/docs/a.html"}, {}, {"web\\docs"}, "", "",
         "Invalid filespec web\\docs\n  a folder: give a file specification inside it, such as web\\docs\\*.html, "
         "or run untag-tree web\\docs\n"},
        {"TypedNoMatchKeepsItsBlank", {"a.htm"}, {}, {}, "*.zzz /url\n", "html filename: ",
         "Invalid filespec *.zzz \n" + kNoMatch},
        {"TypedOnlyOptions", {"a.htm"}, {}, {}, "/url\n", "html filename: ", "Invalid filespec \n" + kNoSpec},
        {"TypedSpecIsCutAtADash", {"a-b.htm"}, {}, {}, "a-b.htm\n", "html filename: ",
         "Invalid filespec a\n" + kNoMatch},
    };
    // clang-format on
}

class EndToEndRefusals : public EndToEnd, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(EndToEndRefusals, ReportsAndWritesNothing)
{
    const RefusalCase& c = GetParam();
    for (const std::string& name : c.files)
        write_input(name, "<p>page</p>");
    for (const std::string& folder : c.folders)
        fs::create_directories(dir + "/" + folder);
    std::set<std::string> before = tree(dir);

    RunResult r = run(c.args, c.typed);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(tree(dir), before);
}

INSTANTIATE_TEST_SUITE_P(Errors, EndToEndRefusals, ::testing::ValuesIn(refusal_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- The prompt ---------------------------------------------------------------

TEST_F(EndToEnd, EmptyAnswerOrEndOfInputEndsTheRunQuietly)
{
    write_input("a.htm", "<p>page</p>");
    for (const std::string typed : {"\n", ""}) {
        SCOPED_TRACE(testing::PrintToString(typed));
        RunResult r = run({}, typed);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "html filename: ");
        EXPECT_EQ(listing(), std::vector<std::string>{"a.htm"});
    }
}

TEST_F(EndToEnd, TypedSpecificationConverts)
{
    write_input("a.htm", "<p>typed</p>");
    RunResult r = run({}, "a.htm\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "html filename: " + created("a.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "typed");
}

TEST_F(EndToEnd, TypedLineEndedByCrLfLosesItsCr)
{
    write_input("a.htm", "<p>typed</p>");
    RunResult r = run({}, "a.htm\r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "html filename: " + created("a.txt"));
    EXPECT_EQ(r.err, "");
    // A CR elsewhere in the line is kept.
    r = run({}, "a\r.htm\r\n");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Invalid filespec a?.htm\n" + kNoMatch);
}

TEST_F(EndToEnd, TypedLineCarriesOptionsAndKeepsTheBlank)
{
    write_input("a.htm",
                "<a href=\"http://example.org/\">site</a> one two three four five six seven "
                "eight nine ten eleven twelve thirteen fourteen");
    RunResult r = run({}, "*.htm /len=60 /url\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "html filename: " + created("a.txt"));
    EXPECT_EQ(r.err, "");
    // The link shows that /url took effect, the break that /len=60 did.
    EXPECT_EQ(read_file("a.txt"),
              "href=\"http://example.org/\"site one two three four five six\r\n"
              "seven eight nine ten eleven twelve thirteen fourteen");
}

TEST_F(EndToEnd, DashInTypedNameStartsAnOption)
{
    write_input("my", "<p>the file my</p>");
    write_input("my-page.htm", "<p>the page</p>");
    RunResult r = run({}, "my-page.htm\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "html filename: " + created("my.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("my.txt"), "the file my");
    EXPECT_FALSE(exists("my-page.txt"));
}

TEST_F(EndToEnd, TypedLineOver79CharactersUsesTheFirst79)
{
    write_input("a.htm", "<p>page</p>");
    // The 80th character would make the pattern match nothing.
    const std::string first79 = std::string(75, '*') + ".htm";
    RunResult r = run({}, first79 + "x /len=3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "html filename: " + created("a.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "page");
}

struct LimitCase {
    const char* what;
    std::string typed;
    int status;
    std::string err;
};

// The typed line holds 79 characters: a CR stored as the 79th is the CR of
// a CR LF line end whose LF stays unread, and is dropped; any other CR stays.
TEST_F(EndToEnd, TypedLineEndedByCrLfOnThe79CharacterLimit)
{
    write_input("a.htm", "<p>page</p>");
    const std::string blanks72(72, ' ');
    const LimitCase cases[] = {
        {"CR as the 79th character", "a.htm" + blanks72 + " \r\n", 0, ""},
        {"CR as the 78th character", "a.htm" + blanks72 + "\r\n", 0, ""},
        {"CR as the 80th character", "a.htm" + blanks72 + "  \r\n", 0, ""},
        {"CR as the 79th character, more text after it", "a.htm" + blanks72 + " \rxyz\n", 0, ""},
        {"CR as the 78th and the 79th character", "a.htm" + blanks72 + "\r\r\n", 1,
         "Invalid filespec a.htm" + blanks72 + "?\n" + kNoMatch},
        {"CR in the name, CR LF on the limit", "a\r.htm" + std::string(72, ' ') + "\r\n", 1,
         "Invalid filespec a?.htm" + blanks72 + "\n" + kNoMatch},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        RunResult r = run({}, c.typed);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, "html filename: " + (c.status == 0 ? created("a.txt") : ""));
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(read_file("a.txt"), c.status == 0 ? "page" : "");
        if (exists("a.txt"))
            fs::remove(dir + "/a.txt");
    }
}

// --- Several matches ----------------------------------------------------------

TEST_F(EndToEnd, MatchesAreConvertedInByteOrderOfTheirNames)
{
    // No two names differ only in case: on Windows they would be one file.
    write_input("d.htm", "<p>small d</p>");
    write_input("B.htm", "<p>capital B</p>");
    write_input("a.htm", "<p>small a</p>");
    write_input("C.htm", "<p>capital C</p>");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("B.txt") + created("C.txt") + created("a.txt") + created("d.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("B.txt"), "capital B");
    EXPECT_EQ(read_file("C.txt"), "capital C");
    EXPECT_EQ(read_file("a.txt"), "small a");
    EXPECT_EQ(read_file("d.txt"), "small d");
}

TEST_F(EndToEnd, EveryNameOnTheCommandLineIsConvertedInTurn)
{
    write_input("a.htm", "<p>first</p>");
    write_input("b.htm", "<p>second</p>");
    RunResult r = run({"b.htm", "a.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("b.txt") + created("a.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "first");
    EXPECT_EQ(read_file("b.txt"), "second");
}

TEST_F(EndToEnd, StarDotStarSkipsAnInputThatIsItsOwnOutput)
{
    write_input("NOTES.txt", "plain notes, <b>not</b> to be touched");
    write_input("a.htm", "<p>page</p>");
    RunResult r = run({"*.*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "page");
    EXPECT_EQ(listing(), (std::vector<std::string>{"NOTES.txt", "a.htm", "a.txt"}));
}

// The output name differs from the input path but names the same file.
TEST_F(EndToEnd, OutputNameLinkedToTheInputIsSkipped)
{
    if (under_runner())
        GTEST_SKIP() << "links are a host feature";
    write_input("a.htm", "<p>reached through a symlink</p>");
    make_symlink("a.txt", "a.htm");
    write_input("b.htm", "<p>reached through a hard link</p>");
    ASSERT_EQ(::link((dir + "/b.htm").c_str(), (dir + "/b.txt").c_str()), 0);
    write_input("c.htm", "<p>plain</p>");

    RunResult r = run({"*.htm"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("c.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("c.txt"), "plain");
}

TEST_F(EndToEnd, OnlyOrdinaryVisibleFilesMatch)
{
    if (under_runner())
        GTEST_SKIP() << "symlinks and host names are host features";
    write_input("a.htm", "<p>plain file</p>");
    write_input("target.dat", "<p>through the link</p>");
    make_symlink("link.htm", "target.dat");
    make_symlink("dead.htm", "missing.dat");
    write_input(".hidden.htm", "<p>hidden</p>");
    write_input("folder.htm/inner.htm", "<p>inside</p>");
    make_symlink("folderlink.htm", "folder.htm");
    write_input("back\\slash.htm", "<p>backslash in the name</p>");
    write_input("c:drive.htm", "<p>looks like a drive</p>");
    std::set<std::string> before = tree(dir);

    RunResult r = run({"*.htm"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt") + created("link.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "plain file");
    EXPECT_EQ(read_file("link.txt"), "through the link");
    std::set<std::string> expected = before;
    expected.insert({"a.txt", "link.txt"});
    EXPECT_EQ(tree(dir), expected);
}

// --- Start-time filter --------------------------------------------------------

constexpr long long kADay = 24 * 3600;

TEST_F(EndToEnd, FileStampedAfterTheStartIsSkippedSilently)
{
    write_input("a.htm", "<p>old a</p>");
    write_input("b.htm", "<p>future b</p>");
    write_input("c.htm", "<p>old c</p>");
    set_age("a.htm", -3600);
    set_age("b.htm", kADay);
    set_age("c.htm", -3600);
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt") + created("c.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "old a");
    EXPECT_EQ(read_file("c.txt"), "old c");
    EXPECT_FALSE(exists("b.txt"));
}

TEST_F(EndToEnd, FileWrittenJustBeforeTheRunIsConverted)
{
    write_input("a.htm", "<p>fresh</p>");
    set_age("a.htm", 0);
    RunResult r = run({"a.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt"));
    EXPECT_EQ(read_file("a.txt"), "fresh");
}

// DOS stamps run from 1980 to 2107: an older file counts as stamped in
// 1980, a file beyond 2107 as stamped at its end, still after the start.
TEST_F(EndToEnd, StampsOutsideTheDosYearsKeepTheirSide)
{
    constexpr long long kAYear = 365 * kADay;
    write_input("a.htm", "<p>before 1980</p>");
    write_input("b.htm", "<p>after 2107</p>");
    set_age("a.htm", -50 * kAYear);
    // Past 2107, where the seven year bits of a DOS date would wrap round
    // to a year before the start.
    set_age("b.htm", 90 * kAYear);
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "before 1980");
    EXPECT_FALSE(exists("b.txt"));
}

// A POSIX TZ rule of one hour of summer time over UTC whose end fell
// `minutes_ago` before now: from then on the local clock reads UTC, before
// it an hour more.
std::string
summer_time_ended(long long minutes_ago)
{
    // The end is given in the summer time it ends, as a zero-based day of
    // the year (leap days counted) and a time; the start lies half a year
    // away.
    std::time_t end_in_summer_time = std::time(nullptr) - minutes_ago * 60 + 3600;
    std::tm end{};
    ::gmtime_r(&end_in_summer_time, &end);
    char rule[64];
    std::snprintf(rule, sizeof rule, "STD0DST-1,%d/0,%d/%02d:%02d:%02d", (end.tm_yday + 183) % 365, end.tm_yday,
                  end.tm_hour, end.tm_min, end.tm_sec);
    return rule;
}

// The local date and time of `seconds_from_now` under the TZ rule `tz`.
std::string
local_reading(const std::string& tz, long long seconds_from_now)
{
    const char* old = std::getenv("TZ");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("TZ", tz.c_str(), 1);
    ::tzset();
    std::time_t t = std::time(nullptr) + seconds_from_now;
    std::tm local{};
    ::localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    if (old != nullptr)
        ::setenv("TZ", saved.c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    return text;
}

// In the hour that repeats when summer time ends, a page written before the
// change reads later on the local clock than the run's start; it is older
// all the same, and converted.
TEST_F(EndToEnd, PageWrittenBeforeTheEndOfSummerTimeIsConverted)
{
    if (under_runner())
        GTEST_SKIP() << "a POSIX TZ rule";
    const std::string tz = summer_time_ended(5);
    ASSERT_GT(local_reading(tz, -33 * 60), local_reading(tz, 0)) << tz;
    write_input("a.htm", "<p>before the change</p>");
    write_input("b.htm", "<p>future b</p>");
    set_age("a.htm", -33 * 60);
    set_age("b.htm", kADay);
    environment["TZ"] = tz;
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0) << tz;
    EXPECT_EQ(r.out, created("a.txt")) << tz;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "before the change");
    EXPECT_FALSE(exists("b.txt"));
}

TEST_F(EndToEnd, EveryMatchSkippedEndsNormallyWithoutAWord)
{
    write_input("a.htm", "<p>future a</p>");
    write_input("b.htm", "<p>future b</p>");
    set_age("a.htm", kADay);
    set_age("b.htm", 2 * kADay);

    RunResult given = run({"*.htm"});
    EXPECT_EQ(given.status, 0);
    EXPECT_EQ(given.out, "");
    EXPECT_EQ(given.err, "");

    RunResult typed = run({}, "*.htm\n");
    EXPECT_EQ(typed.status, 0);
    EXPECT_EQ(typed.out, "html filename: ");
    EXPECT_EQ(typed.err, "");

    EXPECT_EQ(listing(), (std::vector<std::string>{"a.htm", "b.htm"}));
}

}  // namespace

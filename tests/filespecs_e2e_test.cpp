// Several file specifications in one run, absolute POSIX paths and the
// output folder of /out=, through the real binary.
#include "e2e_harness.h"

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// What the host puts between the folder of /out= and a text's name.
std::string
host_separator()
{
    // Only the program's console lines differ here; the tests themselves reach the same files with
    // '/' on both hosts.
    return under_runner() ? "\\" : "/";
}

using FileSpecs = EndToEnd;

// --- Several file specifications --------------------------------------------

struct SpecsCase {
    // Also becomes the test's name when the suite is instantiated, so it has to be unique and made
    // of letters and digits.
    const char* label;
    std::vector<std::string> args;
    std::string out;
    std::string err;
    // 1 as soon as one specification fails, even when the pages of the others were converted.
    int status;
    // Compared element by element, so the names stand in sorted order: c.htm, c.html, c.txt.
    std::vector<std::string> listing;  // the folder afterwards
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpecsCase; without it a failure would show the raw bytes of the case.
void
PrintTo(const SpecsCase& c, std::ostream* os)
{
    *os << c.label;
}

// The folder: a.htm, b.htm, c.html (sharing c.txt with c.htm), c.htm.
std::vector<SpecsCase>
specs_cases()
{
    // Four pages give at most three texts, since c.htm and c.html both turn into c.txt. "*.htm"
    // does not take c.html, so the case with the repeated names ends with status 0. Naming one
    // page again is passed over in silence, while a second page for a text already written is an
    // error: c.htm then c.html creates c.txt once and ends with status 1.
    const std::vector<std::string> all = {"a.htm", "a.txt", "b.htm", "b.txt", "c.htm", "c.html", "c.txt"};
    // clang-format off
    return {
        {"ShellExpandedNames", {"a.htm", "b.htm", "c.htm"}, created_in_turn({"a.txt", "b.txt", "c.txt"}), "", 0,
         all},
        {"InTheOrderGiven", {"c.htm", "/url", "a.htm"}, created_in_turn({"c.txt", "a.txt"}), "", 0,
         {"a.htm", "a.txt", "b.htm", "c.htm", "c.html", "c.txt"}},
        {"OneMatchingNothingAmongOthers", {"a.htm", "x.htm", "b.htm"}, created_in_turn({"a.txt", "b.txt"}),
         "Invalid filespec x.htm\n" + kNoMatch, 1, {"a.htm", "a.txt", "b.htm", "b.txt", "c.htm", "c.html"}},
        {"OnlyOneMatchingNothing", {"x.htm"}, "", "Invalid filespec x.htm\n" + kNoMatch, 1,
         {"a.htm", "b.htm", "c.htm", "c.html"}},
        {"LongAmongOthers", {std::string(80, 'x') + ".htm", "a.htm"}, created("a.txt"),
         "Invalid filespec " + std::string(80, 'x') + ".htm\n" + kNoMatch, 1, {"a.htm", "a.txt", "b.htm", "c.htm", "c.html"}},
        {"PageMatchedTwiceIsConvertedOnce", {"a.htm", "*.htm", "A.HTM", "./a.htm"},
         created_in_turn({"a.txt", "b.txt", "c.txt"}), "", 0, all},
        {"SharedOutputAcrossSpecifications", {"c.htm", "c.html"}, created("c.txt"),
         "Output file already written c.txt\n", 1, {"a.htm", "b.htm", "c.htm", "c.html", "c.txt"}},
        {"OnlyOptions", {"/url", "--lf"}, "", "Invalid filespec \n" + kNoSpecGiven, 1, {"a.htm", "b.htm", "c.htm", "c.html"}},
    };
    // clang-format on
}

class SeveralSpecs : public EndToEnd, public ::testing::WithParamInterface<SpecsCase> {};

TEST_P(SeveralSpecs, ConvertEachInTurn)
{
    const SpecsCase& c = GetParam();
    write_input("a.htm", "<p>a</p>");
    write_input("b.htm", "<p>b</p>");
    write_input("c.htm", "<p>c</p>");
    write_input("c.html", "<p>c, html</p>");
    RunResult r = run(c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // The whole folder is compared, so a text that should not have been made fails the test just
    // as a missing one does.
    EXPECT_EQ(listing(), c.listing);
}

INSTANTIATE_TEST_SUITE_P(Runs, SeveralSpecs, ::testing::ValuesIn(specs_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileSpecs, TableLeftOpenInTheFirstFileCarriesIntoTheSecond)
{
    write_input("one.htm", "<table><tr><td>cell\nstill");
    // The line break after "in the" vanishes only because the table of one.htm is still open. If
    // each file started afresh it would become a line end, as the one after </table> does.
    write_input("two.htm", "in the\ntable</table>\nout");
    RunResult r = run({"one.htm", "two.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("one.txt"), "cellstill");
    EXPECT_EQ(read_file("two.txt"), "in thetable\r\nout");
}

TEST_F(FileSpecs, ExactNameMatchesThatFileAlone)
{
    if (under_runner())
        GTEST_SKIP() << "a Windows folder holds no two names that differ in case";
    write_input("index.htm", "<p>small</p>");
    write_input("Index.htm", "<p>capital</p>");
    // Index.htm differs only in case, but index.htm exists exactly as written, so it alone is
    // taken.
    RunResult exact = run({"index.htm"});
    EXPECT_EQ(exact.status, 0);
    EXPECT_EQ(exact.out, created("index.txt"));
    EXPECT_FALSE(exists("Index.txt"));
    // No name exactly as written: every case matches, as before; a wildcard
    // matches every case too.
    RunResult any = run({"INDEX.HTM"});
    // 'I' sorts before 'i', so Index.txt comes first. index.txt is left from the run above and is
    // simply written again.
    EXPECT_EQ(any.out, created_in_turn({"Index.txt", "index.txt"}));
    RunResult wildcard = run({"index.ht?"});
    EXPECT_EQ(wildcard.out, created_in_turn({"Index.txt", "index.txt"}));
}

TEST_F(FileSpecs, StartTimeHoldsForTheWholeRun)
{
    write_input("a.htm", "<p>a</p>");
    write_input("new.htm", "<p>new</p>");
    // This puts the page's time past the start of the run. It is named first and still skipped,
    // without turning the status into a failure.
    set_age("new.htm", 3600);
    RunResult r = run({"new.htm", "a.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt"));
    EXPECT_FALSE(exists("new.txt"));
}

TEST_F(FileSpecs, OtherErrorsStillEndTheRun)
{
    // 300 letters without a ';' are too long for an entity. Unlike a specification that matches
    // nothing, this error stops the run, so b.htm is never reached.
    write_input("a.htm", "&" + std::string(300, 'k'));
    write_input("b.htm", "<p>b</p>");
    RunResult r = run({"a.htm", "b.htm"});
    EXPECT_EQ(r.status, 1);
    // No line end follows, because the error comes before the line that reports the created text.
    EXPECT_EQ(r.out, "working...");
    EXPECT_EQ(r.err, "bad ampersand code \n");
    EXPECT_FALSE(exists("b.txt"));
}

// --- Absolute POSIX paths ---------------------------------------------------------

struct RootPathCase {
    const char* label;
    std::vector<std::string> args;  // "DIR" stands for the test's folder
    // "DIR" is replaced here and in err as well, so the expected messages carry the real folder.
    std::string out;
    std::string err;
    int status;
};

void
PrintTo(const RootPathCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<RootPathCase>
root_path_cases()
{
    // The default delimiter is ';'. "/del=/" does hold a second '/', yet it must still set the
    // delimiter, which the test sees in the text as "a/b/". "/no-such-folder-here/a.htm" counts as
    // an option and leaves no specification at all, hence the message for none given and not the
    // one for no match.
    return {
        {"AbsolutePath", {"DIR/a.htm"}, created("DIR/a.txt"), "", 0},
        {"AbsoluteWildcard", {"DIR/*.htm"}, created("DIR/a.txt"), "", 0},
        {"NextToUrl", {"/url", "DIR/a.htm"}, created("DIR/a.txt"), "", 0},
        // The options keep their meaning: no second '/', or no such folder.
        {"TmpAloneIsAnOption", {"/tmp", "a.htm"}, created("a.txt"), "", 0},
        {"DelimiterSlashIsAnOption", {"/del=/", "a.htm"}, created("a.txt"), "", 0},
        {"NoFolderAtTheRootIsAnOption", {"/no-such-folder-here/a.htm"}, "", "Invalid filespec \n" + kNoSpecGiven, 1},
        {"AbsolutePathMatchingNothing", {"DIR/x.htm"}, "", "Invalid filespec DIR/x.htm\n" + kNoMatch, 1},
    };
}

class RootPaths : public EndToEnd, public ::testing::WithParamInterface<RootPathCase> {};

// Replaces every "DIR". The search starts from the front again after each replacement, so the
// folder's own path must not contain "DIR", or the loop would not end.
std::string
with_folder(std::string text, const std::string& folder)
{
    for (size_t at; (at = text.find("DIR")) != std::string::npos;)
        text.replace(at, 3, folder);
    return text;
}

TEST_P(RootPaths, AreFileSpecifications)
{
    if (under_runner())
        GTEST_SKIP() << "paths from the root are a POSIX rule";
    const RootPathCase& c = GetParam();
    // Two cells, so that the delimiter shows in the text.
    write_input("a.htm", "<table><tr><td>a</td><td>b</td></tr></table>");
    std::vector<std::string> args;
    for (const std::string& arg : c.args)
        args.push_back(with_folder(arg, dir));
    // a.txt, a.htm, x.htm and *.htm are equally long, so this one check covers every path built
    // from "DIR" in the cases.
    if (with_folder("DIR/a.txt", dir).size() > 79)
        GTEST_SKIP() << "the test's folder is too long for a path";
    RunResult r = run(args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, with_folder(c.out, dir));
    EXPECT_EQ(r.err, with_folder(c.err, dir));
    if (c.status == 0) {
        // Looks at the first argument only, so a case that sets this delimiter has to name it
        // first.
        const bool slash = c.args[0] == "/del=/";
        // The delimiter follows each cell, the last one included.
        EXPECT_EQ(read_file("a.txt"), slash ? "a/b/\r\n" : "a;b;\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Arguments, RootPaths, ::testing::ValuesIn(root_path_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- The output folder ----------------------------------------------------------------

TEST_F(FileSpecs, OutputFolderTakesEveryText)
{
    write_input("src/a.htm", "<p>a</p>");
    write_input("src/b.htm", "<p>b</p>");
    // The file is there only so that the folder exists before the run; missing folders have tests
    // of their own below.
    write_file("out/keep", "");
    RunResult r = run({"--out=out", "src/*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created_in_turn({"out" + host_separator() + "a.txt", "out" + host_separator() + "b.txt"}));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("out/a.txt"), "a");
    EXPECT_EQ(read_file("out/b.txt"), "b");
    EXPECT_FALSE(exists("src/a.txt"));
    // The short form, with a trailing separator, and the last one wins.
    RunResult again = run({"/o=elsewhere", "/OUT=out/", "src/a.htm", "--lf"});
    // The '/' typed at the end of the folder is kept and no separator is added, so the name is the
    // same under the runner.
    EXPECT_EQ(again.out, created("out/a.txt"));
}

TEST_F(FileSpecs, OutputFolderOfAReadOnlySourceFolder)
{
    write_input("pages/a.htm", "<p>a</p>");
    write_file("texts/x", "");
    // The write bit comes back right after the run and before any check, because an ordinary user
    // cannot delete files from a folder without it.
    ASSERT_EQ(::chmod((dir + "/pages").c_str(), 0555), 0);
    RunResult r = run({"pages/a.htm", "/out=texts"});
    ::chmod((dir + "/pages").c_str(), 0755);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("texts" + host_separator() + "a.txt"));
    EXPECT_EQ(read_file("texts/a.txt"), "a");
    EXPECT_FALSE(exists("pages/a.txt"));
}

// The folder's name is 11 + 90 = 101 characters long. Only the first '=' of the argument separates
// option and value, so the one inside the name survives.
TEST_F(FileSpecs, OutputFolderTakenAsTypedOnTheCommandLine)
{
    if (under_runner())
        GTEST_SKIP() << "names in any case and long paths are host rules";
    // Not lower-cased, '=' and '-' kept, longer than 79 characters.
    const std::string folder = "Out=Folder-" + std::string(90, 'x');
    write_input("a.htm", "<p>a</p>");
    write_file(folder + "/keep", "");
    RunResult r = run({"a.htm", "--out=" + folder});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created(folder + "/a.txt"));
    EXPECT_EQ(read_file(folder + "/a.txt"), "a");
}

TEST_F(FileSpecs, OutputFolderTypedAtThePromptIsADosPath)
{
    write_input("a.htm", "<p>a</p>");
    write_file("out/keep", "");
    // Without arguments the program asks for a line and reads it from standard input. "OUT" typed
    // there ends up in "out", while the command line keeps the case.
    RunResult r = run({}, "a.htm /out=OUT\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("out/a.txt"), "a");
}

// --- A missing output folder ---------------------------------------------------

struct FolderCase {
    const char* label;
    std::vector<std::string> args;  // empty: the line below is typed
    // Handed to the run as its standard input.
    std::string typed;
    std::string folder;  // the host path the text goes into; empty: none is made
    std::string err;     // when not empty, the run ends before the first page
    bool posix_only = false;
};

void
PrintTo(const FolderCase& c, std::ostream* os)
{
    *os << c.label;
}

// "pages" is made by the test itself, so "pages/texts" lacks one level and "new/deeper/texts"
// lacks all three. The typed line shows both changes made to a DOS path: "typed\TEXTS" becomes
// "typed/texts".
std::vector<FolderCase>
folder_cases()
{
    // clang-format off
    return {
        {"Made", {"a.htm", "--out=texts"}, "", "texts", ""},
        {"MadeWithItsParents", {"--out=new/deeper/texts", "a.htm"}, "", "new/deeper/texts", ""},
        {"MadeByTheShortForm", {"a.htm", "/out=made"}, "", "made", ""},
        {"MadeBelowAnExistingOne", {"a.htm", "--out=pages/texts"}, "", "pages/texts", ""},
        {"MadeWhenTyped", {}, "a.htm /out=typed\\TEXTS\n", "typed/texts", ""},
        {"AFileInTheWay", {"a.htm", "--out=a.htm"}, "", "", "Can't open output file a.htm\n  not a folder: a.htm\n"},
        {"AFileOnTheWay", {"a.htm", "--out=a.htm/texts"}, "", "",
         "Can't open output file a.htm/texts\n  Not a folder\n", true},
    };
    // clang-format on
}

class OutputFolders : public EndToEnd, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(OutputFolders, AreMadeBeforeTheFirstPage)
{
    const FolderCase& c = GetParam();
    if (c.posix_only && under_runner())
        GTEST_SKIP() << "the system's reason for a file on the way is the host's own";
    write_input("a.htm", "<p>a</p>");
    write_file("pages/keep", "");
    RunResult r = run(c.args, c.typed);
    std::string prompt = c.args.empty() ? "html filename: " : "";
    // Nothing but the prompt may be on the console: a "working..." would mean that a page had been
    // started before the folder was tried.
    if (!c.err.empty()) {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, prompt);
        EXPECT_EQ(r.err, c.err);
        EXPECT_FALSE(exists("a.txt"));
        return;
    }
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(c.folder + "/a.txt"), "a");
    EXPECT_FALSE(exists("a.txt"));
    if (under_runner())
        return;
    // 0777 less the umask, as mkdir -p makes it.
    mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((dir + "/" + c.folder).c_str(), &info), 0);
    // umask() tells the mask only by setting a new one, hence the two calls above. With a mask of
    // 022 the folder must be 0755; 07777 lets a stray set-id or sticky bit fail the check too.
    EXPECT_EQ(info.st_mode & 07777, 0777 & ~mask);
}

INSTANTIATE_TEST_SUITE_P(Missing, OutputFolders, ::testing::ValuesIn(folder_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// A folder that cannot be made ends the run with the system's reason
// before any page.
TEST_F(FileSpecs, OutputFolderThatCannotBeMadeEndsTheRunFirst)
{
    if (under_runner())
        GTEST_SKIP() << "POSIX permission bits";
    // Root passes over permission bits, so the locked folder would stop nothing.
    if (!can_run_unprivileged())
        GTEST_SKIP() << "the tests run as root on a host that does not let them run as nobody";
    write_input("a.htm", "<p>a</p>");
    write_input("b.htm", "<p>b</p>");
    write_file("locked/keep", "");
    // 0555 still lets the folder be entered but nothing be made in it, so the first missing level,
    // "texts", already fails.
    ASSERT_EQ(::chmod((dir + "/locked").c_str(), 0555), 0);
    unprivileged = true;
    RunResult r = run({"*.htm", "--out=locked/texts/new"});
    ::chmod((dir + "/locked").c_str(), 0755);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Can't open output file locked/texts/new\n  Permission denied\n");
    // The listing shows only the top folder, so the inside of "locked" is checked separately.
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.htm", "b.htm", "locked"}));
    EXPECT_FALSE(exists("locked/texts"));
}

TEST_F(FileSpecs, SharedNamesInTheOutputFolder)
{
    write_input("one/a.htm", "<p>first</p>");
    write_input("two/a.htm", "<p>second</p>");
    write_file("out/keep", "");
    // Next to their pages the two texts would not meet; in the shared folder both are out/a.txt.
    // The first page keeps the name and the second is refused.
    RunResult r = run({"one/a.htm", "two/a.htm", "/out=out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, created("out" + host_separator() + "a.txt"));
    EXPECT_EQ(r.err, "Output file already written out" + host_separator() + "a.txt\n");
    EXPECT_EQ(read_file("out/a.txt"), "first");
}

TEST_F(FileSpecs, OwnOutputInTheOutputFolderIsSkipped)
{
    // The text of this page would be out/a.txt, the page itself. It is skipped quietly, with
    // status 0.
    write_input("out/a.txt", "plain");
    RunResult r = run({"out/a.txt", "/out=out"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "");
}

TEST_F(FileSpecs, LinkInTheOutputFolderIsNotWrittenThrough)
{
    if (under_runner())
        GTEST_SKIP() << "links are a host feature";
    write_input("a.htm", "<p>a</p>");
    // Written as an input so that the fixture's check after the test notices any write through the
    // link.
    write_input("elsewhere.txt", "kept");
    write_file("out/keep", "");
    // The target is resolved from inside "out", so it leads to elsewhere.txt in the test's folder.
    make_symlink("out/a.txt", "../elsewhere.txt");
    RunResult r = run({"a.htm", "/out=out"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "Output file is a link or special file out/a.txt\n");
}

TEST_F(FileSpecs, FilterIgnoresTheOutputFolder)
{
    write_file("out/keep", "");
    RunResult r = run({"-", "/out=out"}, "<b>piped</b>");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "piped");
    // The name that an empty page name would give, standard input having none.
    EXPECT_FALSE(exists("out/.txt"));
}

}  // namespace

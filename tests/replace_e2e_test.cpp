// Text files replaced whole, through the real binary: a text file is either
// as it was before the run or complete, whatever stops the run (a signal,
// a closed console pipe, a second run in the same folder at once), and no
// new file is left behind; what a replaced file keeps; the reason lines of
// the errors that permissions cause; names shown without their control
// bytes.
#include "e2e_harness.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// A page of about `megabytes` whose clean text takes a while to make: a
// character reference is the slowest text there is.
std::string
slow_page(size_t megabytes)
{
    std::string page = "<p>";
    while (page.size() < megabytes * 1024 * 1024)
        page += "&amp;&lt;&gt; and words between the references<br>\n";
    return page + "</p>";
}

// The names in the folder that are none of the run's pages or texts.
std::vector<std::string>
left_behind(const std::vector<std::string>& names)
{
    std::vector<std::string> others;
    for (const std::string& name : names) {
        if (name.find(".untag-") != std::string::npos)
            others.push_back(name);
    }
    return others;
}

mode_t
mode_of(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

mode_t
current_umask()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

class Replacing : public EndToEnd {
protected:
    // True once the run has its text file open: a descriptor of the process
    // names a file in the test's folder that is no page.
    bool writes_text(pid_t child)
    {
        std::error_code error;
        std::string fds = "/proc/" + std::to_string(child) + "/fd";
        for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
            std::string target = std::filesystem::read_symlink(entry.path(), error).string();
            if (target.rfind(dir + "/", 0) == 0 && target.find(".htm") == std::string::npos)
                return true;
        }
        return false;
    }

    void wait_until_writing(pid_t child)
    {
        while (!writes_text(child) && !has_ended(child))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
};

// --- Signals ------------------------------------------------------------------

struct SignalCase {
    const char* label;
    int signal_number;
};

void
PrintTo(const SignalCase& c, std::ostream* os)
{
    *os << c.label;
}

class Interrupted : public Replacing, public ::testing::WithParamInterface<SignalCase> {};

// The signal comes while b.htm's text is written: the run ends by that
// signal, b.txt is byte for byte what it was, a.txt is complete, and no
// new file is left.
TEST_P(Interrupted, LeavesTheTextAsItWas)
{
    if (under_runner())
        GTEST_SKIP() << "signals are a POSIX feature";
    const SignalCase& c = GetParam();
    const std::string before = "b's text from an earlier run\r\n";
    write_input("a.htm", "<p>first</p>");
    write_input("b.htm", slow_page(30));
    hang_limit_seconds = 60;

    RunResult r;
    for (int attempt = 0; attempt < 5; ++attempt) {
        write_file("b.txt", before);
        ::unlink((dir + "/a.txt").c_str());
        pid_t child = start({"*.htm", "/clean"});
        while (!exists("a.txt") && !has_ended(child))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        wait_until_writing(child);
        ::kill(child, c.signal_number);
        r = finish(child);
        if (r.status != 0)
            break;  // else the page was done before the signal: again
    }

    EXPECT_EQ(r.status, 128 + c.signal_number);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), "first\r\n");
    EXPECT_TRUE(read_file("b.txt") == before) << "b.txt changed";
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.htm", "a.txt", "b.htm", "b.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.label); });

// A name left by a run that was killed (SIGKILL leaves the new file of its
// page where the file system has no unnamed files) is never taken for a
// page, and is no obstacle.
TEST_F(Replacing, NewFileOfAKilledRunIsPassedOver)
{
    write_input("a.htm", "<p>page</p>");
    write_input(".untag-1-1.tmp", "<p>half a text</p>");
    RunResult r = run({"*.*"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("a.txt"));
    EXPECT_EQ(read_file("a.txt"), "page");
}

// --- A closed console pipe ------------------------------------------------------

// `untag '*.htm' | head -c 1` over enough pages to fill the console's
// buffer many times: every page is converted and every text is complete.
TEST_F(Replacing, ClosedConsolePipeConvertsEveryPage)
{
    constexpr int kPages = 400;
    for (int i = 0; i < kPages; ++i) {
        std::string n = std::to_string(1000 + i);
        write_input("x" + n + ".htm", "<p>page " + n + "</p>");
        write_file("x" + n + ".txt", "an older text");
    }
    console_read_limit = 1;
    RunResult r = run({"*.htm", "--clean"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "w");
    EXPECT_EQ(r.err, "");
    for (int i = 0; i < kPages; ++i) {
        std::string n = std::to_string(1000 + i);
        ASSERT_EQ(read_file("x" + n + ".txt"), "page " + n + "\r\n") << "x" << n << ".txt";
    }
}

// --- Two runs at once -------------------------------------------------------------

// Two runs over one folder at the same time, with other options: each text
// file is the complete text of one of them.
TEST_F(Replacing, TwoRunsAtOnceEachGiveWholeTexts)
{
    if (under_runner())
        GTEST_SKIP() << "the runs are timed by Linux processes";
    const std::vector<std::string> names = {"p1", "p2", "p3", "p4"};
    for (const std::string& name : names)
        write_input(name + ".htm", slow_page(4) + "<table><tr><td>" + name + "</td></tr></table>");
    const std::vector<std::string> exact = {"*.htm"};
    const std::vector<std::string> clean = {"*.htm", "--clean", "/len=60"};
    std::map<std::string, std::vector<std::string>> texts;
    for (const auto* args : {&exact, &clean}) {
        ASSERT_EQ(run(*args).status, 0);
        for (const std::string& name : names)
            texts[name].push_back(read_file(name + ".txt"));
    }
    ASSERT_NE(texts["p1"][0], texts["p1"][1]);

    for (int trial = 0; trial < 3; ++trial) {
        pid_t one = start(exact);
        RunResult two = run(clean);
        RunResult first = finish(one);
        EXPECT_EQ(first.status, 0);
        EXPECT_EQ(two.status, 0);
        for (const std::string& name : names) {
            std::string text = read_file(name + ".txt");
            EXPECT_TRUE(text == texts[name][0] || text == texts[name][1]) << name << ".txt is mixed";
        }
        EXPECT_EQ(left_behind(listing()), std::vector<std::string>{});
    }
}

// --- What a replaced text keeps ------------------------------------------------

TEST_F(Replacing, ReplacedTextKeepsItsPermissionsAndANewOneTakesTheUmask)
{
    if (under_runner())
        GTEST_SKIP() << "POSIX permission bits";
    write_input("a.htm", "<p>a</p>");
    write_input("b.htm", "<p>b</p>");
    write_file("a.txt", "older");
    ASSERT_EQ(::chmod((dir + "/a.txt").c_str(), 0640), 0);
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("a.txt"), "a");
    EXPECT_EQ(mode_of(dir + "/a.txt"), 0640u);
    EXPECT_EQ(mode_of(dir + "/b.txt"), 0666u & ~current_umask());
    EXPECT_EQ(left_behind(listing()), std::vector<std::string>{});
}

// --- Permissions, as a user without privileges ----------------------------------

struct PermissionCase {
    const char* label;
    std::string folder;  // holding a.htm, with these permission bits
    mode_t folder_mode;
    bool earlier_text;  // an a.txt there before the run
    mode_t text_mode;   // its permission bits
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    std::string text_after;  // a.txt after the run; "-" for none
};

void
PrintTo(const PermissionCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<PermissionCase>
permission_cases()
{
    // clang-format off
    return {
        {"UnreadableFolder", "locked", 0300, false, 0, {"locked\\*.htm"}, 1, "",
         "Invalid filespec locked\\*.htm\n  the folder cannot be read: Permission denied\n", "-"},
        {"ReadOnlyFolderWithoutText", "ro", 0555, false, 0, {"ro\\*.htm"}, 1, "",
         "Can't open output file ro\\a.txt\n  Permission denied\n", "-"},
        // The one case without the whole-or-nothing promise: the text goes
        // into the file itself.
        {"ReadOnlyFolderWithAWritableText", "ro", 0555, true, 0666, {"ro\\*.htm"}, 0,
         created("ro\\a.txt"), "", "page"},
        {"ReadOnlyText", "rw", 0777, true, 0444, {"rw\\*.htm"}, 1, "",
         "Can't open output file rw\\a.txt\n  Permission denied\n", "older"},
        // A sticky folder lets only the owner of a.txt (root, when the tests
        // run as root) replace it: the text goes into the file itself.
        {"StickyFolderWithAnotherUsersWritableText", "st", 01777, true, 0666, {"st\\*.htm"}, 0,
         created("st\\a.txt"), "", "page"},
        {"StickyFolderWithAnotherUsersReadOnlyText", "st", 01777, true, 0644, {"st\\*.htm"}, 1, "",
         "Can't open output file st\\a.txt\n  Permission denied\n", "older"},
    };
    // clang-format on
}

class Permissions : public EndToEnd, public ::testing::WithParamInterface<PermissionCase> {};

TEST_P(Permissions, GiveTheirReason)
{
    if (under_runner())
        GTEST_SKIP() << "POSIX permission bits";
    if (!can_run_unprivileged())
        GTEST_SKIP() << "the tests run as root on a host that does not let them run as nobody";
    const PermissionCase& c = GetParam();
    write_input(c.folder + "/a.htm", "<p>page</p>");
    if (c.earlier_text) {
        write_file(c.folder + "/a.txt", "older");
        ASSERT_EQ(::chmod((dir + "/" + c.folder + "/a.txt").c_str(), c.text_mode), 0);
    }
    ASSERT_EQ(::chmod((dir + "/" + c.folder).c_str(), c.folder_mode), 0);
    unprivileged = true;
    RunResult r = run(c.args);
    ::chmod((dir + "/" + c.folder).c_str(), 0755);

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    if (c.text_after == "-")
        EXPECT_FALSE(exists(c.folder + "/a.txt"));
    else
        EXPECT_EQ(read_file(c.folder + "/a.txt"), c.text_after);
    EXPECT_EQ(left_behind(listing()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Reasons, Permissions, ::testing::ValuesIn(permission_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- Names on the console -------------------------------------------------------

// A name's control bytes reach the console as '?', so that a page cannot
// steer the terminal; the page is converted under its own name, and bytes
// from 128 up are shown as they are.
TEST_F(Replacing, ControlBytesOfNamesAreShownAsQuestionMarks)
{
    if (under_runner())
        GTEST_SKIP() << "names with control bytes are a POSIX feature";
    write_input("esc\x1b[31mred.htm", "<p>red</p>");
    write_input("caf\xc3\xa9.htm", "<p>cafe</p>");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created_in_turn({"caf\xc3\xa9.txt", "esc?[31mred.txt"}));
    EXPECT_EQ(read_file("esc\x1b[31mred.txt"), "red");

    r = run({"no\x07such\x7f.htm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Invalid filespec no?such?.htm\n" + kNoMatch);
}

}  // namespace

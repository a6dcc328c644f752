// The driver on the host in memory: a run whose every host call fails in
// turn, a file that vanishes after the search, a clock that jumps, a close
// that fails, and each kind of call failing for the whole run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fake_host.h"

namespace {

// A page of the kind found on the web, of about `size` bytes: paragraphs,
// links, a table, entities, a literal block, CR LF line ends.
std::string
realistic_page(size_t size)
{
    static const char* const kPieces[] = {
        "<p>Plain text &amp; more text, then a line end.</p>\r\n",
        "<a href=\"http://example.com/x\">a link</a> after <A HREF=rel>one</a>\r\n",
        "<table><tr><td>cell one</td><td>cell two</td></tr>\r\n</table>\r\n",
        "<xmp>literal <b>bold</b> &lt;</xmp>\r\n",
        "<pre>  code &gt; 1 &copy; &#169; &nosuch;</pre>\r\n",
        "a long run of words without any markup in it at all, long enough to wrap somewhere<br>\r\n",
    };
    std::string page = "<html><head><title>A page</title></head><body>\r\n";
    for (size_t i = 0; page.size() < size; ++i)
        page += kPieces[(i * 7) % std::size(kPieces)];
    return page + "</body></html>\r\n";
}

// Three pages in a folder: one of several input and output buffers, two
// small ones.
const std::map<std::string, std::string>&
three_pages()
{
    static const std::map<std::string, std::string> pages = {
        {"a.htm", realistic_page(150 * 1024)},
        {"b.htm", realistic_page(2000)},
        {"c.htm", realistic_page(20 * 1024)},
    };
    return pages;
}

// The text files of an earlier run, beside two of the pages.
const std::map<std::string, std::string>&
earlier_texts()
{
    static const std::map<std::string, std::string> texts = {
        {"a.txt", "the text of a.htm from an earlier run\r\n"},
        {"c.txt", "the text of c.htm from an earlier run\r\n"},
    };
    return texts;
}

void
add_pages(FakeHost& host)
{
    for (const auto& [name, bytes] : three_pages())
        host.add_file(name, bytes);
}

void
add_pages_and_earlier_texts(FakeHost& host)
{
    add_pages(host);
    for (const auto& [name, bytes] : earlier_texts())
        host.add_file(name, bytes).written = FakeHost::kNow - 3600;
}

// The names of the new files that a run left behind.
std::vector<std::string>
pending_files(const FakeHost& host)
{
    std::vector<std::string> names;
    for (const auto& [name, file] : host.files) {
        if (name.find(".untag-") != std::string::npos)
            names.push_back(name);
    }
    return names;
}

const std::vector<std::string> kArgs = {"*.htm", "/url"};

// The message lines a run may end with, by the documented messages and the
// names this run can give them.
const std::set<std::string>&
documented_errors()
{
    static const std::set<std::string> lines = {
        "Invalid filespec *.htm\n",       "Can't open file a.htm\n",        "Can't open file b.htm\n",
        "Can't open file c.htm\n",        "Can't open output file a.txt\n", "Can't open output file b.txt\n",
        "Can't open output file c.txt\n", "possible error occurred \n",     "Can't open file /dev/null\n",
    };
    return lines;
}

// A documented message line, then the reason the fake host's faults give.
bool
is_documented_error(const std::string& err)
{
    size_t end = err.find('\n') + 1;
    std::string reason = err.substr(end);
    bool fault_reason = reason == "  Input/output error\n" ||
                        reason == "  the folder cannot be read: Input/output error\n";
    return documented_errors().count(err.substr(0, end)) == 1 && (reason.empty() || fault_reason);
}

// The names after each "Created ascii file" of a console text.
std::vector<std::string>
created_names(const std::string& out)
{
    const std::string kCreated = "Created ascii file ";
    std::vector<std::string> names;
    for (size_t at = out.find(kCreated); at != std::string::npos; at = out.find(kCreated, at)) {
        at += kCreated.size();
        size_t end = out.find('\n', at);
        names.push_back(out.substr(at, end - at));
    }
    return names;
}

TEST(DriverOnHost, CleanRunConvertsEveryPage)
{
    FakeHost host;
    add_pages(host);
    HostRun run = run_on_host(host, kArgs);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "working...\nCreated ascii file a.txt\nworking...\nCreated ascii file b.txt\n"
              "working...\nCreated ascii file c.txt\n");
    EXPECT_EQ(host.open_file_count(), 0u);
    EXPECT_GT(host.bytes_of("a.txt").size(), 3 * TextOutput::kBufferSize);
    // The pages were read a buffer at a time, the text written so too.
    EXPECT_GT(std::count(host.calls.begin(), host.calls.end(), "read"), 4);
    EXPECT_GT(std::count(host.calls.begin(), host.calls.end(), "write"), 4);
}

// Every host call of a realistic run fails once, in its own run: the run
// ends in success or with a documented message and status 1, a text file
// announced as created holds every byte, every other text file is complete
// or as it was before the run, no input changes, no new file is left
// behind and no file is left open.
TEST(DriverOnHost, EveryHostCallFailingInTurn)
{
    FakeHost clean;
    add_pages_and_earlier_texts(clean);
    HostRun reference = run_on_host(clean, kArgs);
    ASSERT_EQ(reference.status, 0);
    const std::vector<std::string> calls = clean.calls;
    ASSERT_GT(calls.size(), 30u);

    std::set<std::string> kinds_failed;
    for (size_t n = 1; n <= calls.size(); ++n) {
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls.size()) + ": " + calls[n - 1]);
        FakeHost host;
        add_pages_and_earlier_texts(host);
        host.fail_call = n;
        HostRun run = run_on_host(host, kArgs);
        // The same calls in the same order up to the failing one.
        ASSERT_GE(host.calls.size(), n);
        EXPECT_TRUE(std::equal(host.calls.begin(), host.calls.begin() + static_cast<long>(n), calls.begin()));
        kinds_failed.insert(host.calls[n - 1]);

        EXPECT_TRUE(run.status == 0 || run.status == 1) << run.status;
        if (run.status == 0)
            EXPECT_EQ(run.err, "");
        else
            EXPECT_TRUE(is_documented_error(run.err)) << run.err;
        for (const std::string& name : created_names(run.out))
            EXPECT_TRUE(host.bytes_of(name) == clean.bytes_of(name)) << name << " is not whole";
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
            auto earlier = earlier_texts().find(name);
            bool untouched = earlier != earlier_texts().end() ? host.bytes_of(name) == earlier->second
                                                              : !host.has_file(name);
            // A page whose read failed puts its text so far in place.
            bool read_failed = host.calls[n - 1] == "read" && run.status == 1;
            EXPECT_TRUE(untouched || host.bytes_of(name) == clean.bytes_of(name) || read_failed)
                << name << " is neither whole nor as it was";
        }
        for (const auto& [name, bytes] : three_pages())
            EXPECT_TRUE(host.bytes_of(name) == bytes) << name << " changed";
        EXPECT_EQ(pending_files(host), std::vector<std::string>{});
        EXPECT_EQ(host.open_file_count(), 0u);
    }
    EXPECT_EQ(kinds_failed, std::set<std::string>(calls.begin(), calls.end()));
}

struct CallFailure {
    const char* call;
    int status;
    std::string out;
    std::string err;
};

void
PrintTo(const CallFailure& c, std::ostream* out)
{
    *out << c.call;
}

class EveryCallOfAKind : public ::testing::TestWithParam<CallFailure> {};

// Each kind of call failing whenever it is made.
TEST_P(EveryCallOfAKind, FailingEndsTheRunAsDocumented)
{
    const CallFailure& c = GetParam();
    FakeHost host;
    add_pages(host);
    host.failing = {c.call};
    HostRun run = run_on_host(host, kArgs);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(host.open_file_count(), 0u);
}

const std::string kIoError = "  Input/output error\n";

const std::string kAllCreated =
    "working...\nCreated ascii file a.txt\nworking...\nCreated ascii file b.txt\n"
    "working...\nCreated ascii file c.txt\n";

INSTANTIATE_TEST_SUITE_P(
    Calls, EveryCallOfAKind,
    ::testing::Values(CallFailure{"open_closed_standard_streams", 1, "", "Can't open file /dev/null\n"},
                      CallFailure{"list_folder", 1, "",
                                  "Invalid filespec *.htm\n  the folder cannot be read: Input/output error\n"},
                      CallFailure{"open_input", 1, "", "Can't open file a.htm\n" + kIoError},
                      CallFailure{"file_facts", 1, "", "Can't open file a.htm\n" + kIoError},
                      CallFailure{"inspect_output", 1, "", "Can't open output file a.txt\n" + kIoError},
                      CallFailure{"create_pending", 1, "", "Can't open output file a.txt\n" + kIoError},
                      CallFailure{"read", 1, "working...\n", "possible error occurred \n" + kIoError},
                      CallFailure{"write", 1, "working...\n", "possible error occurred \n" + kIoError},
                      // A text put in place after a failed close would be a
                      // failed write that showed late: no success for it.
                      CallFailure{"place_pending", 1, "working...\n", "possible error occurred \n" + kIoError},
                      // Only a text written in place opens and empties the
                      // output file itself, and the inputs' close does not
                      // matter.
                      CallFailure{"open_output", 0, kAllCreated, ""}, CallFailure{"truncate", 0, kAllCreated, ""},
                      CallFailure{"close", 0, kAllCreated, ""},
                      // A new file whose access cannot be given stays its
                      // user's alone: safe to write.
                      CallFailure{"keep_access", 0, kAllCreated, ""},
                      // Without identities the own-output skip finds no
                      // match, which is right here.
                      CallFailure{"path_identity", 0, kAllCreated, ""},
                      // Folders are not needed for names in the current one.
                      CallFailure{"map_dos_path", 0, kAllCreated, ""},
                      CallFailure{"clock_seconds", 0, kAllCreated, ""}),
    [](const ::testing::TestParamInfo<CallFailure>& info) { return std::string(info.param.call); });

// A page that is gone between the search and its open ends the run with
// its name; the page before it is converted whole.
TEST(DriverOnHost, FileVanishedAfterTheSearch)
{
    FakeHost host;
    add_pages(host);
    host.before_call = [&host](const std::string& call, const std::string& path) {
        if (call == "open_input" && path == "b.htm")
            host.files.erase("b.htm");
    };
    HostRun run = run_on_host(host, kArgs);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "working...\nCreated ascii file a.txt\n");
    EXPECT_EQ(run.err, "Can't open file b.htm\n  No such file or folder\n");
    FakeHost clean;
    add_pages(clean);
    run_on_host(clean, kArgs);
    EXPECT_TRUE(host.bytes_of("a.txt") == clean.bytes_of("a.txt"));
    EXPECT_FALSE(host.has_file("b.txt"));
    EXPECT_FALSE(host.has_file("c.txt"));
}

// The start time is read once: a clock that jumps backward and forward
// during the run changes nothing about which pages are converted.
TEST(DriverOnHost, ClockJumpingDuringTheRun)
{
    const long long now = FakeHost::kNow;
    const long long year = 365LL * 24 * 3600;
    const std::vector<std::vector<long long>> clocks = {
        {now},
        {now, now - year, now + year, now - 10 * year},
        {now, now + 10 * year, 0, now - 2},
    };
    std::string first_out;
    for (const std::vector<long long>& clock : clocks) {
        SCOPED_TRACE("clock jumping " + std::to_string(clock.size() - 1) + " times");
        FakeHost host;
        add_pages(host);
        host.files["a.htm"].written = now - 3600;  // before the run
        host.files["b.htm"].written = now + 60;    // after its start: skipped
        host.files["c.htm"].written = now;         // at its start
        host.clock = clock;
        HostRun run = run_on_host(host, kArgs);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "working...\nCreated ascii file a.txt\nworking...\nCreated ascii file c.txt\n");
        EXPECT_EQ(host.clock_readings(), 1u);
        EXPECT_FALSE(host.has_file("b.txt"));
    }
}

// --- Where the text goes, and why a run refuses -----------------------------------

struct ReasonCase {
    const char* label;
    std::function<void(FakeHost&)> arrange;
    std::vector<std::string> args;
    int status;
    std::string err;
};

void
PrintTo(const ReasonCase& c, std::ostream* out)
{
    *out << c.label;
}

std::vector<ReasonCase>
reason_cases()
{
    // clang-format off
    return {
        {"CaseClash",
         [](FakeHost& host) {
             host.folders = {"Web", "web", "web/x"};
             host.add_file("web/a.htm", "<p>a</p>");
         },
         {"WEB\\*.htm"}, 1, "Invalid filespec WEB\\*.htm\n  two folders differ only in letter case: Web, web\n"},
        {"ThreeFoldersClash",
         [](FakeHost& host) { host.folders = {"Web", "web", "wEb"}; },
         {"WEB\\*.htm"}, 1, "Invalid filespec WEB\\*.htm\n  3 folders differ only in letter case: Web, wEb, web\n"},
        {"FileOnTheWay",
         [](FakeHost& host) { host.add_file("a.htm", "<p>a</p>"); },
         {"a.htm\\*.htm"}, 1, "Invalid filespec a.htm\\*.htm\n  not a folder: a.htm\n"},
        {"LockedFolderWithoutText",
         [](FakeHost& host) {
             host.add_file("a.htm", "<p>a</p>");
             host.locked_folders = {""};
         },
         {"*.htm"}, 1, "Can't open output file a.txt\n  Permission denied\n"},
        {"ReadOnlyText",
         [](FakeHost& host) {
             host.add_file("a.htm", "<p>a</p>");
             host.add_file("a.txt", "older").read_only = true;
         },
         {"*.htm"}, 1, "Can't open output file a.txt\n  Permission denied\n"},
        {"NoSpaceLeft",
         [](FakeHost& host) {
             host.add_file("a.htm", "<p>a</p>");
             host.failing = {"write"};
             host.fault_error = {ErrorKind::no_space, 28};
         },
         {"*.htm"}, 1, "possible error occurred \n  No space left on device\n"},
        {"OtherSystemError",
         [](FakeHost& host) {
             host.add_file("a.htm", "<p>a</p>");
             host.failing = {"create_pending"};
             host.fault_error = {ErrorKind::other, 122};
         },
         {"*.htm"}, 1, "Can't open output file a.txt\n  system error 122\n"},
        {"OutputFolderThatCannotBeMade",
         [](FakeHost& host) {
             host.add_file("a.htm", "<p>a</p>");
             host.failing = {"make_folders"};
             host.fault_error = {ErrorKind::permission_denied, 13};
         },
         {"*.htm", "--out=texts/new"}, 1, "Can't open output file texts/new\n  Permission denied\n"},
        {"FileOnTheWayOfTheOutputFolder",
         [](FakeHost& host) { host.add_file("a.htm", "<p>a</p>"); },
         {"*.htm", "--out=a.htm/texts"}, 1, "Can't open output file a.htm/texts\n  Not a folder\n"},
        {"NameLongerThanTheSystemTakes",
         [](FakeHost& host) {
             host.failing = {"path_identity"};
             host.fault_error = {ErrorKind::name_too_long, 36};
         },
         {"long.htm"}, 1, "Invalid filespec long.htm\n  File name too long\n"},
        {"FolderForAFileSpecification",
         [](FakeHost& host) {
             host.folders = {"docs"};
             host.add_file("docs/a.html", "<p>a</p>");
         },
         {"docs"}, 1,
         "Invalid filespec docs\n  a folder: give a file specification inside it, such as docs/*.html, or run "
         "untag-tree docs\n"},
    };
    // clang-format on
}

class Reasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(Reasons, FollowTheMessage)
{
    const ReasonCase& c = GetParam();
    FakeHost host;
    c.arrange(host);
    HostRun run = run_on_host(host, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(pending_files(host), std::vector<std::string>{});
    EXPECT_EQ(host.open_file_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Driver, Reasons, ::testing::ValuesIn(reason_cases()),
                         [](const ::testing::TestParamInfo<ReasonCase>& info) {
                             return std::string(info.param.label);
                         });

// The folder of --out= and every one missing on its way are made before
// the first page.
TEST(DriverOnHost, OutputFolderIsMadeWithItsParents)
{
    FakeHost host;
    host.add_file("a.htm", "<p>a</p>");
    HostRun run = run_on_host(host, {"a.htm", "--out=texts/new", "--quiet"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(host.folders, (std::set<std::string>{"texts", "texts/new"}));
    EXPECT_EQ(host.bytes_of("texts/new/a.txt"), "a");
    auto made = std::find(host.calls.begin(), host.calls.end(), "make_folders");
    auto opened = std::find(host.calls.begin(), host.calls.end(), "open_input");
    EXPECT_LT(made, opened);
}

// A folder that takes no new file, with a text there that may be written:
// the text goes into that file itself, as the one way left; every other
// text is made beside its page and put in place.
TEST(DriverOnHost, LockedFolderWritesAnExistingTextInPlace)
{
    FakeHost host;
    add_pages_and_earlier_texts(host);
    host.locked_folders = {""};
    const uint64_t a_index = host.files["a.txt"].index;
    HostRun run = run_on_host(host, {"a.htm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(host.files["a.txt"].index, a_index);

    FakeHost clean;
    add_pages(clean);
    run_on_host(clean, {"a.htm"});
    EXPECT_TRUE(host.bytes_of("a.txt") == clean.bytes_of("a.txt"));
    EXPECT_EQ(host.open_file_count(), 0u);
}

// Two matches of one run whose texts are one file: the second is refused
// by the identity of the file the first put in place.
TEST(DriverOnHost, SharedOutputRefusedByTheIdentityPutInPlace)
{
    FakeHost host;
    host.add_file("a.htm", "<p>first</p>");
    host.add_file("a.html", "<p>second</p>");
    HostRun run = run_on_host(host, {"a.*"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "working...\nCreated ascii file a.txt\n");
    EXPECT_EQ(run.err, "Output file already written a.txt\n");
    EXPECT_EQ(host.bytes_of("a.txt"), "first");
}

}  // namespace

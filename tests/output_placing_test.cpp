// The text file of a match on the host in memory, from its new file to
// its place: who may read the new file before its first byte, what comes
// to stand at the name while the text is written, a move the host
// refuses, a text that another run replaced, and the words of each system
// error of both hosts.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "fake_host.h"

namespace {

bool
is_pending_name(const std::string& path)
{
    size_t slash = path.rfind('/');
    return path.compare(slash == std::string::npos ? 0 : slash + 1, 7, ".untag-") == 0;
}

// The new file being written; nullptr when there is none.
FakeHost::File*
pending_file(FakeHost& host)
{
    for (auto& [path, file] : host.files) {
        if (is_pending_name(path))
            return &file;
    }
    return nullptr;
}

void
add_three_pages(FakeHost& host)
{
    for (const char* name : {"a.htm", "b.htm", "c.htm"})
        host.add_file(name, std::string("<p>") + name + "</p>");
}

const std::string kThreeCreated =
    "working...\nCreated ascii file a.txt\nworking...\nCreated ascii file b.txt\n"
    "working...\nCreated ascii file c.txt\n";

// --- Who may read the new file --------------------------------------------------

struct AccessCase {
    const char* label;
    bool earlier_text;  // an a.txt stands there
    uint32_t mode, owner, group;
    bool root;  // the process may give any owner
    // What the text has once its access is given, before its first byte.
    uint32_t final_mode, final_owner, final_group;
};

// Named by its label: gtest would otherwise print the bytes of the record,
// its padding included, which valgrind reads as uninitialised.
void
PrintTo(const AccessCase& c, std::ostream* os)
{
    *os << c.label;
}

class NewFileAccess : public ::testing::TestWithParam<AccessCase> {};

// From its making until its access is given, the new file is the user's
// alone (0600); it has its final owner, group and bits before the first
// byte is written, and keeps them in place.
TEST_P(NewFileAccess, IsTheUsersAloneUntilGivenBeforeTheFirstByte)
{
    const AccessCase& c = GetParam();
    FakeHost host;
    host.add_file("a.htm", "<p>private</p>");
    if (c.earlier_text) {
        FakeHost::File& text = host.add_file("a.txt", "older");
        text.mode = c.mode;
        text.owner = c.owner;
        text.group = c.group;
    }
    host.may_set_owner = c.root;
    bool given = false;
    bool written = false;
    host.before_call = [&](const std::string& call, const std::string&) {
        FakeHost::File* made = pending_file(host);
        if (made == nullptr)
            return;
        if (call == "keep_access") {
            given = true;
            EXPECT_EQ(made->mode, 0600u);
            EXPECT_EQ(made->owner, FakeHost::kUser);
            EXPECT_EQ(made->bytes, "");
        }
        if (call == "write" && !written) {
            written = true;
            EXPECT_TRUE(given);
            EXPECT_EQ(made->mode, c.final_mode);
            EXPECT_EQ(made->owner, c.final_owner);
            EXPECT_EQ(made->group, c.final_group);
        }
    };
    HostRun run = run_on_host(host, {"a.htm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(given && written);
    const FakeHost::File& text = host.files["a.txt"];
    EXPECT_EQ(text.bytes, "private");
    EXPECT_EQ(text.mode, c.final_mode);
    EXPECT_EQ(text.owner, c.final_owner);
    EXPECT_EQ(text.group, c.final_group);
}

constexpr uint32_t kUser = FakeHost::kUser;
constexpr uint32_t kOther = 2000;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Driver, NewFileAccess,
    ::testing::Values(
        AccessCase{"NewName", false, 0, 0, 0, false, FakeHost::kNewFileMode, kUser, kUser},
        AccessCase{"PrivateText", true, 0600, kUser, kUser, false, 0600, kUser, kUser},
        AccessCase{"GroupText", true, 0640, kUser, kUser, false, 0640, kUser, kUser},
        AccessCase{"OthersReadOnly", true, 0604, kUser, kUser, false, 0604, kUser, kUser},
        // Root gives the text its owner and group back.
        AccessCase{"AnotherUsersTextAsRoot", true, 0660, kOther, kOther, true, 0660, kOther, kOther},
        // A group the process cannot give: its members get nothing, rather
        // than the process's own group getting what they had.
        AccessCase{"GroupNotGiven", true, 0666, kUser, kOther, false, 0606, kUser, kUser}),
    [](const ::testing::TestParamInfo<AccessCase>& info) { return std::string(info.param.label); });
// clang-format on

// A host that cannot give the access leaves the text its user's alone.
TEST(NewFileAccess, NotGivenStaysTheUsersAlone)
{
    FakeHost host;
    host.add_file("a.htm", "<p>a</p>");
    host.add_file("a.txt", "older").mode = 0644;
    host.failing = {"keep_access"};
    HostRun run = run_on_host(host, {"a.htm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(host.files["a.txt"].mode, 0600u);
}

// --- What comes to stand at the name ------------------------------------------

struct IntruderCase {
    const char* label;
    std::function<void(FakeHost&)> put_at_a_txt;
    int status;
    std::string out;
    std::string err;
};

void
PrintTo(const IntruderCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<IntruderCase>
intruder_cases()
{
    const std::string skipped_a =
        "working...\nworking...\nCreated ascii file b.txt\nworking...\nCreated ascii file c.txt\n";
    auto symbolic_link = [](FakeHost& host) { host.add_file("a.txt", "b.htm").symbolic_link = true; };
    auto fifo = [](FakeHost& host) { host.add_file("a.txt", "").kind = FileKind::other; };
    auto hard_link = [](FakeHost& host) { host.add_file("a.txt", "linked").links = 2; };
    // clang-format off
    return {
        {"Folder", [](FakeHost& host) { host.folders.insert("a.txt"); }, 1, "working...\n",
         "Can't open output file a.txt\n  a folder has this name\n"},
        {"SymbolicLink", symbolic_link, 1, skipped_a, "Output file is a link or special file a.txt\n"},
        {"Fifo", fifo, 1, skipped_a, "Output file is a link or special file a.txt\n"},
        {"HardLinkedFile", hard_link, 1, skipped_a, "Output file is a link or special file a.txt\n"},
        // Another run's text: replaced, as two runs at once replace each
        // other's texts.
        {"AnotherRunsText", [](FakeHost& host) { host.add_file("a.txt", "other run"); }, 0, kThreeCreated, ""},
    };
    // clang-format on
}

class WhileWriting : public ::testing::TestWithParam<IntruderCase> {};

// Put at the name after its inspection, while the text is written: a
// folder ends the run, a link or special file skips the page, and either
// is left as it was; no new file is left behind.
TEST_P(WhileWriting, WhatCameToStandAtTheNameDecides)
{
    const IntruderCase& c = GetParam();
    for (bool earlier_text : {false, true}) {
        SCOPED_TRACE(earlier_text ? "a text stood there" : "nothing stood there");
        FakeHost host;
        add_three_pages(host);
        if (earlier_text)
            host.add_file("a.txt", "older");
        host.before_call = [&](const std::string& call, const std::string& path) {
            if (call == "place_pending" && path == "a.txt") {
                host.files.erase("a.txt");
                c.put_at_a_txt(host);
            }
        };
        HostRun run = run_on_host(host, {"*.htm"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(pending_file(host), nullptr);
        EXPECT_EQ(host.open_file_count(), 0u);
        if (c.status == 0) {
            EXPECT_EQ(host.bytes_of("a.txt"), "a.htm");
        } else if (host.folders.count("a.txt") == 0) {
            FakeHost fresh;
            c.put_at_a_txt(fresh);
            EXPECT_EQ(host.bytes_of("a.txt"), fresh.bytes_of("a.txt"));
            EXPECT_EQ(host.files["a.txt"].kind, fresh.files["a.txt"].kind);
            EXPECT_EQ(host.files["a.txt"].links, fresh.files["a.txt"].links);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Driver, WhileWriting, ::testing::ValuesIn(intruder_cases()),
                         [](const ::testing::TestParamInfo<IntruderCase>& info) {
                             return std::string(info.param.label);
                         });

// --- A move the host refuses --------------------------------------------------

// A sticky folder lets only a file's owner replace it: the complete text is
// copied into the text file itself where that may be written, and the run
// goes on; where nothing stood there, or it may not be written, the run
// ends with the reason, never with "possible error occurred".
TEST(RefusedMove, WritesTheTextIntoTheFileItselfOrEndsTheRunWithItsReason)
{
    FakeHost host;
    add_three_pages(host);
    const uint64_t a_index = host.add_file("a.txt", "older text, longer than the new one").index;
    host.refused_moves = {"a.txt"};
    HostRun run = run_on_host(host, {"*.htm"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kThreeCreated);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(host.bytes_of("a.txt"), "a.htm");
    EXPECT_EQ(host.files["a.txt"].index, a_index);
    EXPECT_EQ(pending_file(host), nullptr);
    EXPECT_EQ(host.open_file_count(), 0u);

    // Nothing stood at b.txt: there is no file to write into.
    FakeHost nothing;
    add_three_pages(nothing);
    nothing.refused_moves = {"b.txt"};
    run = run_on_host(nothing, {"*.htm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "working...\nCreated ascii file a.txt\nworking...\n");
    EXPECT_EQ(run.err, "Can't open output file b.txt\n  Permission denied\n");
    EXPECT_FALSE(nothing.has_file("b.txt"));
    EXPECT_EQ(pending_file(nothing), nullptr);

    // The file there changed while the text was written: it is not the
    // one that was inspected, and is left alone.
    FakeHost changed;
    add_three_pages(changed);
    changed.add_file("a.txt", "older");
    changed.refused_moves = {"a.txt"};
    changed.before_call = [&](const std::string& call, const std::string& path) {
        if (call == "place_pending" && path == "a.txt")
            changed.add_file("a.txt", "another");
    };
    run = run_on_host(changed, {"*.htm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "Can't open output file a.txt\n  Permission denied\n");
    EXPECT_EQ(changed.bytes_of("a.txt"), "another");
    EXPECT_EQ(pending_file(changed), nullptr);
    EXPECT_EQ(changed.open_file_count(), 0u);
}

// A text written into the file itself because the folder takes no new
// file: a close that fails later gives its own reason, not the refusal's.
TEST(RefusedMove, LaterFailureInPlaceGivesItsOwnReason)
{
    FakeHost host;
    host.add_file("a.htm", "<p>a</p>");
    host.add_file("a.txt", "older");
    host.locked_folders = {""};
    host.failing = {"close"};
    host.fault_error = {ErrorKind::no_space, 28};
    HostRun run = run_on_host(host, {"a.htm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "possible error occurred \n  No space left on device\n");
}

// --- Texts of this run --------------------------------------------------------

// Another run replaces a.txt while this one goes on, which frees a.txt's
// identity; the file system gives it to the next new file, here b.txt,
// made by that other run.  b.txt is not a text of this run.
TEST(WrittenByRun, AReplacedTextsIdentityTakenAgainIsNotThisRuns)
{
    for (const std::string folder : {"", "out/"}) {
        SCOPED_TRACE(folder.empty() ? "beside the pages" : "with /out=");
        FakeHost host;
        add_three_pages(host);
        if (!folder.empty())
            host.folders.insert("out");
        host.before_call = [&](const std::string& call, const std::string& path) {
            if (call != "inspect_output" || path != folder + "b.txt")
                return;
            uint64_t freed = host.files[folder + "a.txt"].index;
            host.add_file(folder + "a.txt", "a by the other run");
            host.add_file(folder + "b.txt", "b by the other run").index = freed;
        };
        std::vector<std::string> args = {"*.htm"};
        if (!folder.empty())
            args.push_back("/out=out");
        HostRun run = run_on_host(host, args);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(host.bytes_of(folder + "b.txt"), "b.htm");
        EXPECT_EQ(host.bytes_of(folder + "c.txt"), "c.htm");
    }
}

// Two pages of this run whose text file is one: the second is refused,
// also when another run replaced the text in between (the rule is about
// this run's pages), and the first page's text is not written over.
TEST(WrittenByRun, TwoPagesOfTheRunSharingATextFile)
{
    FakeHost host;
    host.add_file("a.htm", "<p>first</p>");
    host.add_file("a.html", "<p>second</p>");
    host.add_file("b.htm", "<p>b</p>");
    HostRun run = run_on_host(host, {"a.*", "b.htm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "working...\nCreated ascii file a.txt\nworking...\nCreated ascii file b.txt\n");
    EXPECT_EQ(run.err, "Output file already written a.txt\n");
    EXPECT_EQ(host.bytes_of("a.txt"), "first");
}

// --- The words of the system errors -------------------------------------------

struct ErrorWords {
    const char* label;
    SystemError error;
    const char* words;
};

void
PrintTo(const ErrorWords& c, std::ostream* os)
{
    *os << c.label;
}

class SystemErrorWords : public ::testing::TestWithParam<ErrorWords> {};

// Each error a user can meet, from either host's numbers, reaches the
// message's reason line in untag's words; any other gives its number.
TEST_P(SystemErrorWords, FollowTheMessage)
{
    const ErrorWords& c = GetParam();
    FakeHost host;
    host.add_file("a.htm", "<p>a</p>");
    host.failing = {"create_pending"};
    host.fault_error = c.error;
    HostRun run = run_on_host(host, {"a.htm"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, std::string("Can't open output file a.txt\n  ") + c.words + "\n");
}

// Windows' codes by number (winerror.h).
constexpr uint32_t kTooManyOpenFiles = 4, kNotEnoughMemory = 8, kOutOfMemory = 14, kNetNameDeleted = 64,
                   kFilenameExcedRange = 206, kDirectory = 267, kDirectoryNotSupported = 336, kUserMappedFile = 1224,
                   kCantResolveFilename = 1921;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    BothHosts, SystemErrorWords,
    ::testing::Values(
        ErrorWords{"PosixFolder", error_of_errno(EISDIR), "A folder where a file is expected"},
        ErrorWords{"PosixProcessFiles", error_of_errno(EMFILE), "Too many open files in this process"},
        ErrorWords{"PosixSystemFiles", error_of_errno(ENFILE), "Too many open files in the system"},
        ErrorWords{"PosixMemory", error_of_errno(ENOMEM), "Out of memory"},
        ErrorWords{"PosixLinks", error_of_errno(ELOOP), "Too many levels of symbolic links"},
        ErrorWords{"PosixNameTooLong", error_of_errno(ENAMETOOLONG), "File name too long"},
        ErrorWords{"PosixBusy", error_of_errno(ETXTBSY), "Text file busy: a running program uses it"},
        ErrorWords{"PosixStale", error_of_errno(ESTALE), "Stale file handle: the network share's file went away"},
        ErrorWords{"PosixNotAFolder", error_of_errno(ENOTDIR), "Not a folder"},
        ErrorWords{"PosixOther", error_of_errno(EXDEV), "system error 18"},
        ErrorWords{"WindowsFolder", error_of_windows(kDirectoryNotSupported), "A folder where a file is expected"},
        ErrorWords{"WindowsNotAFolder", error_of_windows(kDirectory), "Not a folder"},
        ErrorWords{"WindowsProcessFiles", error_of_windows(kTooManyOpenFiles), "Too many open files in this process"},
        ErrorWords{"WindowsNotEnoughMemory", error_of_windows(kNotEnoughMemory), "Out of memory"},
        ErrorWords{"WindowsOutOfMemory", error_of_windows(kOutOfMemory), "Out of memory"},
        ErrorWords{"WindowsLinks", error_of_windows(kCantResolveFilename), "Too many levels of symbolic links"},
        ErrorWords{"WindowsNameTooLong", error_of_windows(kFilenameExcedRange), "File name too long"},
        ErrorWords{"WindowsBusy", error_of_windows(kUserMappedFile), "Text file busy: a running program uses it"},
        ErrorWords{"WindowsStale", error_of_windows(kNetNameDeleted), "Stale file handle: the network share's file went away"},
        ErrorWords{"WindowsOther", error_of_windows(1450), "system error 1450"}),
    [](const ::testing::TestParamInfo<ErrorWords>& info) { return std::string(info.param.label); });
// clang-format on

}  // namespace

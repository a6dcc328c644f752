// Through the real binary: the text of a match goes only into a file of its
// own.  Two matches that share an output name, an output name that is a
// link or a special file, an input that stops being a regular file between
// the search and its open, and a run started with closed standard streams
// never cost another file its bytes, and never hang.
#include "e2e_harness.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Every run of these tests ends well within this; a run that hangs is
// killed then, and the test fails.
constexpr unsigned kHangLimitSeconds = 60;

// --- Matches that share an output name --------------------------------------------

struct SharedNameCase {
    const char* label;
    std::map<std::string, std::string> inputs;
    std::map<std::string, std::string> others;  // files the run may overwrite
    std::string filespec;
    int status;
    std::string out;
    std::string err;
    std::map<std::string, std::string> texts;  // the text files afterwards
    std::vector<std::string> absent;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const SharedNameCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<SharedNameCase>
shared_name_cases()
{
    return {
        {"TheFirstPageKeepsTheName",
         {{"a.htm", "<p>a.htm's text</p>"}, {"a.html", "<p>a.html's text</p>"}, {"b.htm", "<p>b</p>"}},
         {},
         "*.htm*",
         1,
         created("a.txt") + created("b.txt"),
         "Output file already written a.txt\n",
         {{"a.txt", "a.htm's text"}, {"b.txt", "b"}},
         {}},
        {"EveryLaterSharerIsReported",
         {{"a.htm", "<p>a1</p>"},
          {"a.html", "<p>a2</p>"},
          {"a.shtml", "<p>a3</p>"},
          {"b.htm", "<p>b1</p>"},
          {"b.html", "<p>b2</p>"},
          {"c.htm", "<p>c</p>"}},
         {},
         "*.*htm*",
         1,
         created("a.txt") + created("b.txt") + created("c.txt"),
         "Output file already written a.txt\nOutput file already written a.txt\n"
         "Output file already written b.txt\n",
         {{"a.txt", "a1"}, {"b.txt", "b1"}, {"c.txt", "c"}},
         {}},
        // The input that is its own output is skipped without a word, even
        // when this run has just written it.
        {"TheOwnOutputSkipComesFirst",
         {{"a.htm", "<p>page</p>"}},
         {{"a.txt", "notes from before the run"}},
         "*.*",
         0,
         created("a.txt"),
         "",
         {{"a.txt", "page"}},
         {}},
        // An error still ends the run at once.
        {"ALaterErrorEndsTheRunAtOnce",
         {{"a.htm", "<p>first</p>"},
          {"a.html", "<p>second</p>"},
          {"b.htm", "<p>kept</p>\n&" + std::string(257, 'x') + ";"},
          {"c.htm", "<p>never reached</p>"}},
         {},
         "*.htm*",
         1,
         created("a.txt") + "working...",
         "Output file already written a.txt\nbad ampersand code \n",
         {{"a.txt", "first"}, {"b.txt", "kept\r\n"}},
         {"c.txt"}},
    };
}

class SharedOutputName : public EndToEnd, public ::testing::WithParamInterface<SharedNameCase> {};

TEST_P(SharedOutputName, IsWrittenOnceAndReported)
{
    const SharedNameCase& c = GetParam();
    for (const auto& [name, bytes] : c.inputs)
        write_input(name, bytes);
    for (const auto& [name, bytes] : c.others)
        write_file(name, bytes);

    RunResult r = run({c.filespec});

    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    for (const auto& [name, text] : c.texts)
        EXPECT_EQ(read_file(name), text) << name;
    for (const std::string& name : c.absent)
        EXPECT_FALSE(exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(OutputSafety, SharedOutputName, ::testing::ValuesIn(shared_name_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Only the files of the same run count: a file from before the run, and the
// files of an earlier run, are overwritten.
TEST_F(EndToEnd, ASecondRunOverwritesTheFilesOfTheFirst)
{
    write_file("a.txt", "a much longer text from before the first run");
    write_input("a.htm", "<p>first a</p>");
    write_input("a.html", "<p>first a, again</p>");
    write_input("b.htm", "<p>first b</p>");
    const std::string shared = "Output file already written a.txt\n";

    RunResult first = run({"*.htm*"});
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, created("a.txt") + created("b.txt"));
    EXPECT_EQ(first.err, shared);
    EXPECT_EQ(read_file("a.txt"), "first a");

    write_input("a.htm", "<p>second a</p>");
    write_input("b.htm", "<p>second b</p>");
    RunResult second = run({"*.htm*"});
    EXPECT_EQ(second.status, 1);
    EXPECT_EQ(second.out, created("a.txt") + created("b.txt"));
    EXPECT_EQ(second.err, shared);
    EXPECT_EQ(read_file("a.txt"), "second a");
    EXPECT_EQ(read_file("b.txt"), "second b");

    // Without a shared name both runs end well.
    forget_input("a.html");
    ASSERT_EQ(::unlink((dir + "/a.html").c_str()), 0);
    write_input("a.htm", "<p>third a</p>");
    RunResult third = run({"*.htm*"});
    EXPECT_EQ(third.status, 0);
    EXPECT_EQ(third.out, created("a.txt") + created("b.txt"));
    EXPECT_EQ(third.err, "");
    EXPECT_EQ(read_file("a.txt"), "third a");
    EXPECT_EQ(read_file("b.txt"), "second b");
}

// --- An output name that is a link or a special file -------------------------------

enum class Occupant {
    SymbolicLinkToAnotherFile,
    SymbolicLinkToAnotherInput,
    DanglingSymbolicLink,
    SymbolicLinkToAFolder,
    SymbolicLinkToADevice,
    HardLinkOfAnotherFile,
    Fifo,
    FifoWithAReader,
    Device,
};

struct OccupantCase {
    const char* label;
    Occupant occupant;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const OccupantCase& c, std::ostream* os)
{
    *os << c.label;
}

const OccupantCase kOccupants[] = {
    {"SymbolicLinkToAnotherFile", Occupant::SymbolicLinkToAnotherFile},
    {"SymbolicLinkToAnotherInput", Occupant::SymbolicLinkToAnotherInput},
    {"DanglingSymbolicLink", Occupant::DanglingSymbolicLink},
    {"SymbolicLinkToAFolder", Occupant::SymbolicLinkToAFolder},
    {"SymbolicLinkToADevice", Occupant::SymbolicLinkToADevice},
    {"HardLinkOfAnotherFile", Occupant::HardLinkOfAnotherFile},
    {"Fifo", Occupant::Fifo},
    {"FifoWithAReader", Occupant::FifoWithAReader},
    {"Device", Occupant::Device},
};

// The type of what a name holds, the name itself not followed.
mode_t
type_of(const std::string& path)
{
    struct stat info;
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

class OccupiedOutputName : public EndToEnd, public ::testing::WithParamInterface<OccupantCase> {
protected:
    void TearDown() override
    {
        if (reader_ >= 0)
            ::close(reader_);
        EndToEnd::TearDown();
    }

    // Puts the occupant under b.txt; false when the host cannot.
    bool occupy(Occupant occupant)
    {
        const std::string name = dir + "/b.txt";
        const std::string kept = dir + "/kept.dat";
        switch (occupant) {
        case Occupant::SymbolicLinkToAnotherFile:
            return ::symlink(kept.c_str(), name.c_str()) == 0;
        case Occupant::SymbolicLinkToAnotherInput:
            return ::symlink("c.htm", name.c_str()) == 0;
        case Occupant::DanglingSymbolicLink:
            return ::symlink("missing.dat", name.c_str()) == 0;
        case Occupant::SymbolicLinkToAFolder:
            return ::mkdir((dir + "/folder").c_str(), 0755) == 0 && ::symlink("folder", name.c_str()) == 0;
        case Occupant::SymbolicLinkToADevice:
            return ::symlink("/dev/null", name.c_str()) == 0;
        case Occupant::HardLinkOfAnotherFile:
            return ::link(kept.c_str(), name.c_str()) == 0;
        case Occupant::Fifo:
            return ::mkfifo(name.c_str(), 0644) == 0;
        case Occupant::FifoWithAReader:
            if (::mkfifo(name.c_str(), 0644) != 0)
                return false;
            reader_ = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
            return reader_ >= 0;
        case Occupant::Device:
            // A device node of the null device, where the host lets a test
            // make one.
            return ::mknod(name.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
        }
        return false;
    }

    int reader_ = -1;  // the test's end of a FIFO
};

TEST_P(OccupiedOutputName, IsNotWrittenAndTheRunGoesOn)
{
    if (under_runner())
        GTEST_SKIP() << "links, FIFOs and devices are host features";
    const OccupantCase& c = GetParam();
    write_input("a.htm", "<p>first</p>");
    write_input("b.htm", "<p>second</p>");
    write_input("c.htm", "<p>third</p>");
    write_input("kept.dat", "kept as it is");
    if (!occupy(c.occupant))
        GTEST_SKIP() << "this host cannot make the occupant";
    const mode_t occupant_type = type_of(dir + "/b.txt");
    hang_limit_seconds = kHangLimitSeconds;

    RunResult r = run({"*.htm"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, created("a.txt") + created("c.txt"));
    EXPECT_EQ(r.err, "Output file is a link or special file b.txt\n");
    EXPECT_EQ(read_file("a.txt"), "first");
    EXPECT_EQ(read_file("c.txt"), "third");
    EXPECT_EQ(type_of(dir + "/b.txt"), occupant_type);
    EXPECT_FALSE(exists("missing.dat"));
    if (reader_ >= 0) {
        char byte = 0;
        EXPECT_LE(::read(reader_, &byte, 1), 0) << "text reached the FIFO";
    }
}

INSTANTIATE_TEST_SUITE_P(OutputSafety, OccupiedOutputName, ::testing::ValuesIn(kOccupants),
                         [](const auto& info) { return std::string(info.param.label); });

// --- An input that is no longer a regular file when it is opened -------------------

enum class Swap {
    Fifo,
    SymbolicLinkToAnEndlessDevice,
};

struct SwapCase {
    const char* label;
    Swap swap;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const SwapCase& c, std::ostream* os)
{
    *os << c.label;
}

const SwapCase kSwaps[] = {
    {"Fifo", Swap::Fifo},
    {"SymbolicLinkToAnEndlessDevice", Swap::SymbolicLinkToAnEndlessDevice},
};

class SwappedInput : public EndToEnd, public ::testing::WithParamInterface<SwapCase> {
protected:
    // Puts the new b.htm in place in one step, so that the run never
    // finds the name missing.
    void swap_b(Swap swap)
    {
        const std::string swapped = dir + "/swapped";
        if (swap == Swap::Fifo)
            ASSERT_EQ(::mkfifo(swapped.c_str(), 0644), 0);
        else
            ASSERT_EQ(::symlink("/dev/zero", swapped.c_str()), 0);
        ASSERT_EQ(::rename(swapped.c_str(), (dir + "/b.htm").c_str()), 0);
    }

    // Waits until the run has the page `name` open, or has ended.  A text
    // file takes its name only when it is complete, so the page's own
    // descriptor shows that its conversion has begun.
    void wait_for_open_page(pid_t child, const std::string& name)
    {
        while (!has_open(child, dir + "/" + name) && !has_ended(child))
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    static bool has_open(pid_t child, const std::string& path)
    {
        std::error_code error;
        std::string fds = "/proc/" + std::to_string(child) + "/fd";
        for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
            if (std::filesystem::read_symlink(entry.path(), error) == path)
                return true;
        }
        return false;
    }
};

// b.htm is swapped while a.htm, a page of tens of megabytes, is converted,
// so after the search and before b.htm is opened.
TEST_P(SwappedInput, EndsTheRunWithoutReadingIt)
{
    if (under_runner())
        GTEST_SKIP() << "FIFOs and devices are host features";
    const SwapCase& c = GetParam();
    std::string big;
    for (int i = 0; i < 6 * 1024 * 1024; ++i)
        big += "&amp;";
    write_input("a.htm", big);
    write_input("c.htm", "<p>third</p>");
    hang_limit_seconds = kHangLimitSeconds;
    // A file size limit stops an endless input from filling the disk.
    file_size_limit = 64 * 1024 * 1024;

    RunResult r;
    // When the run reaches b.htm before the swap, b.htm is converted as it
    // was, and the run is made again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        for (const char* name : {"a.txt", "b.txt", "c.txt", "b.htm"})
            ::unlink((dir + "/" + name).c_str());
        write_file("b.htm", "<p>second</p>");
        pid_t child = start({"*.htm"});
        wait_for_open_page(child, "a.htm");
        swap_b(c.swap);
        r = finish(child);
        bool reached_b_before_the_swap = r.status == 0 && exists("b.txt");
        if (!reached_b_before_the_swap)
            break;
    }

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, created("a.txt"));
    EXPECT_EQ(r.err, "Can't open file b.htm\n  not a regular file\n");
    EXPECT_TRUE(read_file("a.txt") == std::string(6 * 1024 * 1024, '&')) << "a.txt is not a.htm's text";
    EXPECT_FALSE(exists("b.txt"));
    EXPECT_FALSE(exists("c.txt"));
}

INSTANTIATE_TEST_SUITE_P(OutputSafety, SwappedInput, ::testing::ValuesIn(kSwaps),
                         [](const auto& info) { return std::string(info.param.label); });

// --- Closed standard streams ----------------------------------------------------

struct ClosedStreamsCase {
    const char* label;
    std::vector<int> closed;
    bool last_page_fails;  // an error line while its text file is open
};

// Test names and failure messages show the case by its label.
void
PrintTo(const ClosedStreamsCase& c, std::ostream* os)
{
    *os << c.label;
}

const ClosedStreamsCase kClosedStreams[] = {
    {"InputAndOutput", {0, 1}, false},
    {"AllThreeAndAnError", {0, 1, 2}, true},
    {"OutputAndErrorAndAnError", {1, 2}, true},
};

class ClosedStandardStreams : public EndToEnd, public ::testing::WithParamInterface<ClosedStreamsCase> {};

// Enough pages for the console lines to fill standard output's buffer
// several times: not one of its bytes reaches a text file, nor does the
// error line of a run that fails.
TEST_P(ClosedStandardStreams, SendNoConsoleTextIntoATextFile)
{
    if (under_runner())
        GTEST_SKIP() << "the runner takes the closed descriptors for itself";
    const ClosedStreamsCase& c = GetParam();
    constexpr int kPages = 300;
    std::vector<std::string> numbers;
    for (int i = 0; i < kPages; ++i)
        numbers.push_back(std::to_string(100 + i));
    for (const std::string& number : numbers)
        write_input("q" + number + ".htm", "<p>page " + number + "</p>");
    if (c.last_page_fails)
        write_input("q" + numbers.back() + ".htm", "<p>page " + numbers.back() + "</p>&" + std::string(257, 'x') + ";");
    closed_streams = c.closed;

    RunResult r = run({"*.htm"});

    EXPECT_EQ(r.status, c.last_page_fails ? 1 : 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    for (const std::string& number : numbers)
        EXPECT_EQ(read_file("q" + number + ".txt"), "page " + number) << number;
    EXPECT_EQ(listing().size(), static_cast<size_t>(2 * kPages));
}

INSTANTIATE_TEST_SUITE_P(OutputSafety, ClosedStandardStreams, ::testing::ValuesIn(kClosedStreams),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

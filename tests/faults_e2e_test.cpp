// Faults through the real binary: a full disk, a write that fails in the
// middle of a large output, an output name that is a folder, an input that
// cannot be opened or that lies on procfs, an error in the middle of a run.
// Files converted before the fault stay complete; a text whose write failed
// never takes the place of the earlier one (and leaves no file behind); the
// text of a page that ended the run with an error of its own stays as far
// as it was made; later matches are not touched; and no
// input changes (the fixture checks every input after each test).
//
// The tests run as root in CI, where permissions block nothing; the faults
// come from a file-size limit (a write past it fails as on a full disk) and
// from procfs, reached through symbolic links.  (A read that fails in the
// middle of a page is made by the in-memory host: the files of procfs whose
// reads fail are never read.)
#include "e2e_harness.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kWriteOnlySysctl = "/proc/sys/vm/compact_memory";
const std::string kOwnStatus = "/proc/self/status";

bool
is_regular(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A file that stat()s as an ordinary file but that even root cannot open
// for reading: a sysctl without its read bit.
bool
write_only_sysctl_behaves()
{
    if (!is_regular(kWriteOnlySysctl))
        return false;
    int fd = ::open(kWriteOnlySysctl.c_str(), O_RDONLY);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    return errno == EACCES;
}

// --- A full disk ----------------------------------------------------------------

struct DiskFullCase {
    const char* label;
    std::vector<std::string> options;
    std::string page;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const DiskFullCase& c, std::ostream* os)
{
    *os << c.label;
}

const std::string kFileTooLarge = "  File too large\n";

std::vector<DiskFullCase>
disk_full_cases()
{
    std::string big;
    for (int i = 0; i < 20000; ++i)
        big += "<p>a line of text that fills more than one output buffer</p>\n";
    return {
        {"SmallPage", {}, "<p>Hello &amp; welcome<br>world</p>"},
        {"PageLargerThanTheBuffer", {}, big},
        {"WrappedPage", {"/len=20"}, "one two three four five six seven eight nine ten"},
        {"OnlyAPendingLine", {"/len=60"}, "short"},
    };
}

class EndToEndDiskFull : public EndToEnd, public ::testing::WithParamInterface<DiskFullCase> {};

TEST_P(EndToEndDiskFull, IsNoSuccess)
{
    if (under_runner())
        GTEST_SKIP() << "the file size limit is a host feature";
    const DiskFullCase& c = GetParam();
    write_input("a.htm", c.page);
    file_size_limit = 0;  // not one byte fits

    std::vector<std::string> args = {"a.htm"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run(args);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "working...\n");
    EXPECT_EQ(r.err, "possible error occurred \n" + kFileTooLarge);
    EXPECT_EQ(listing(), std::vector<std::string>{"a.htm"});

    // An earlier text stays as it was.
    write_file("a.txt", "the text of an earlier run\r\n");
    r = run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "possible error occurred \n" + kFileTooLarge);
    EXPECT_EQ(read_file("a.txt"), "the text of an earlier run\r\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.htm", "a.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Faults, EndToEndDiskFull, ::testing::ValuesIn(disk_full_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- A write that fails in the middle of a large output ----------------------

struct WriteLimitCase {
    const char* label;
    long long limit;  // bytes the file may hold
    std::vector<std::string> options;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const WriteLimitCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<WriteLimitCase>
write_limit_cases()
{
    return {
        {"WithinTheFirstBuffer", 100, {}},
        {"JustPastTheFirstBuffer", 16 * 1024 + 1, {}},
        {"AfterManyBuffers", 1024 * 1024, {}},
        {"AfterManyBuffersWhileWrapping", 1024 * 1024 + 7, {"/len=72"}},
    };
}

class EndToEndWriteLimit : public EndToEnd, public ::testing::WithParamInterface<WriteLimitCase> {};

// The text file being written stays as it was before the run, the files
// before it stay complete and the ones after it are not made, however many
// buffers were on their way to the file.  The file-size limit signal is at
// its default, as a user's shell leaves it: untag must not die of it, and
// the console lines before the fault still come out.
TEST_P(EndToEndWriteLimit, KeepsExactlyWhatWasWritten)
{
    if (under_runner())
        GTEST_SKIP() << "the file size limit is a host feature";
    const WriteLimitCase& c = GetParam();
    std::string page;
    std::string text;
    for (int i = 0; i < 100000; ++i) {
        std::string line = "line " + std::to_string(i) + " of a page much larger than any output buffer";
        page += "<p>" + line + "</p>\n";
        text += line + "\r\n";
    }
    write_input("a.htm", "<p>first</p>");
    write_input("b.htm", page);
    write_input("c.htm", "<p>third</p>");
    write_file("b.txt", "b's text before the run\r\n");
    file_size_limit = c.limit;

    std::vector<std::string> args = {"*.htm"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run(args);

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, created("a.txt") + "working...\n");
    EXPECT_EQ(r.err, "possible error occurred \n" + kFileTooLarge);
    EXPECT_EQ(read_file("a.txt"), "first");
    EXPECT_EQ(read_file("b.txt"), "b's text before the run\r\n");
    EXPECT_EQ(listing(), (std::vector<std::string>{"a.htm", "a.txt", "b.htm", "b.txt", "c.htm"}));

    // Without the limit the same run writes the whole text.
    file_size_limit = -1;
    r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(read_file("b.txt") == text) << "b.txt is not its whole text";
}

INSTANTIATE_TEST_SUITE_P(Faults, EndToEndWriteLimit, ::testing::ValuesIn(write_limit_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

// --- A fault at the second of three matches -----------------------------------

enum class Fault {
    EntityTooLong,
    EntityTooLongWhileWrapping,
    OutputIsAFolder,
    DiskFull,
    InputCannotBeOpened,
    InputOnAKernelFileSystem,
};

struct MidRunCase {
    const char* label;
    Fault fault;
    std::vector<std::string> options;
    std::string out_after_a;  // console text after a.htm's lines
    std::string err;
};

// Test names and failure messages show the case by its label.
void
PrintTo(const MidRunCase& c, std::ostream* os)
{
    *os << c.label;
}

std::vector<MidRunCase>
mid_run_cases()
{
    return {
        {"EntityTooLong", Fault::EntityTooLong, {}, "working...", "bad ampersand code \n"},
        {"EntityTooLongWhileWrapping",
         Fault::EntityTooLongWhileWrapping,
         {"/len=20"},
         "working...",
         "bad ampersand code \n"},
        {"OutputIsAFolder", Fault::OutputIsAFolder, {}, "", "Can't open output file b.txt\n  a folder has this name\n"},
        {"DiskFull", Fault::DiskFull, {}, "working...\n", "possible error occurred \n" + kFileTooLarge},
        {"InputCannotBeOpened", Fault::InputCannotBeOpened, {}, "", "Can't open file b.htm\n  Permission denied\n"},
        {"InputOnAKernelFileSystem",
         Fault::InputOnAKernelFileSystem,
         {},
         "",
         "Can't open file b.htm\n  not a regular file\n"},
    };
}

class EndToEndMidRun : public EndToEnd, public ::testing::WithParamInterface<MidRunCase> {
protected:
    // Makes b.htm or b.txt the fault; false when the host cannot.
    bool arrange(Fault fault)
    {
        const std::string letters257(257, 'x');
        switch (fault) {
        case Fault::EntityTooLong:
            write_input("b.htm", "<p>kept before</p>\n&" + letters257 + ";<p>never written</p>");
            return true;
        case Fault::EntityTooLongWhileWrapping:
            write_input("b.htm", "one two three four five six &" + letters257 + ";");
            return true;
        case Fault::OutputIsAFolder:
            write_input("b.htm", "<p>b</p>");
            return ::mkdir((dir + "/b.txt").c_str(), 0755) == 0;
        case Fault::DiskFull:
            // a.txt's five bytes fit, b.txt's text does not.
            file_size_limit = 5;
            write_input("b.htm", "<p>more than five bytes</p>");
            return true;
        case Fault::InputCannotBeOpened:
            if (!write_only_sysctl_behaves())
                return false;
            make_symlink("b.htm", kWriteOnlySysctl);
            return true;
        case Fault::InputOnAKernelFileSystem:
            // It stat()s as an ordinary file and opens.
            if (!is_regular(kOwnStatus))
                return false;
            make_symlink("b.htm", kOwnStatus);
            return true;
        }
        return false;
    }

    // What b.txt holds afterwards: what was written before the fault.
    void check_b(Fault fault)
    {
        switch (fault) {
        case Fault::EntityTooLong:
            EXPECT_EQ(read_file("b.txt"), "kept before\r\n");
            break;
        case Fault::EntityTooLongWhileWrapping:
            // Whole lines reach the file; the pending line is lost.
            EXPECT_EQ(read_file("b.txt"), "one two three four\r\n");
            break;
        case Fault::OutputIsAFolder:
            EXPECT_TRUE(fs::is_directory(dir + "/b.txt") && fs::is_empty(dir + "/b.txt"));
            break;
        case Fault::DiskFull:
            EXPECT_FALSE(exists("b.txt"));
            break;
        case Fault::InputCannotBeOpened:
            EXPECT_FALSE(exists("b.txt"));
            break;
        case Fault::InputOnAKernelFileSystem:
            EXPECT_FALSE(exists("b.txt"));
            break;
        }
    }
};

TEST_P(EndToEndMidRun, KeepsWhatCameBeforeAndTouchesNothingAfter)
{
    const MidRunCase& c = GetParam();
    const bool from_host_devices = c.fault == Fault::DiskFull || c.fault == Fault::InputCannotBeOpened ||
                                   c.fault == Fault::InputOnAKernelFileSystem;
    if (from_host_devices && under_runner())
        GTEST_SKIP() << "the fault comes from Linux devices or limits";
    write_input("a.htm", "<p>first</p>");
    write_input("c.htm", "<p>third</p>");
    if (!arrange(c.fault))
        GTEST_SKIP() << "this host cannot make the fault";

    std::vector<std::string> args = {"*.htm"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    RunResult r = run(args);
    // procfs stamps a file with the moment it is first looked up, which may
    // fall a second after the start of the run: the match is then skipped
    // as newer, and the run is simply made again.
    const bool from_procfs = c.fault == Fault::InputCannotBeOpened || c.fault == Fault::InputOnAKernelFileSystem;
    for (int again = 0; again < 3 && r.status == 0 && from_procfs; ++again) {
        ::unlink((dir + "/a.txt").c_str());
        ::unlink((dir + "/c.txt").c_str());
        r = run(args);
    }

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, created("a.txt") + c.out_after_a);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(read_file("a.txt"), "first");
    check_b(c.fault);
    EXPECT_FALSE(exists("c.txt"));
}

INSTANTIATE_TEST_SUITE_P(Faults, EndToEndMidRun, ::testing::ValuesIn(mid_run_cases()),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace

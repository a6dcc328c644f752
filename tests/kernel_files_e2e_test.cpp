// Through the real binary: a file of a file system that the kernel makes as
// it is read (proc, sysfs) is never read as a page or a style sheet, though
// it stats as a regular file.  A page there gives "Can't open file" with
// `not a regular file`, whether named, matched in a folder through a link,
// or converted in either mode; a sheet there is passed over as an
// unreadable one is.  Only files whose reads never wait are used here.
#include "e2e_harness.h"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace {

// A process's own status, and a counter of the kernel's: each reads at
// once, and each stats as a regular file.
const std::string kProcFile = "/proc/self/status";
const std::string kSysFile = "/sys/kernel/uevent_seqnum";

bool
is_regular(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

const std::string kNotRegular = "  not a regular file\n";

class KernelFiles : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (under_runner())
            GTEST_SKIP() << "Linux file systems";
        hang_limit_seconds = 20;
    }

    // The kernel files this host has, each stating as a regular file.
    static std::vector<std::string> kernel_files()
    {
        std::vector<std::string> found;
        for (const std::string& path : {kProcFile, kSysFile}) {
            if (is_regular(path))
                found.push_back(path);
        }
        return found;
    }

    // `href` climbing from the test's folder to the root and down to `path`.
    std::string from_root(const std::string& path) const
    {
        std::string up;
        for (char ch : dir) {
            if (ch == '/')
                up += "../";
        }
        return up + path.substr(1);
    }

    // procfs stamps a file with the moment it is first looked up, which may
    // fall a second after the start of the run: the match is then skipped
    // as newer (status 0), and the run is simply made again.
    RunResult run_past_new_stamps(const std::vector<std::string>& args)
    {
        RunResult r = run(args);
        for (int again = 0; again < 3 && r.status == 0; ++again) {
            ::unlink((dir + "/c.txt").c_str());
            r = run(args);
        }
        return r;
    }
};

TEST_F(KernelFiles, ANamedPageIsNotARegularFile)
{
    for (const std::string& path : kernel_files()) {
        for (const char* mode : {"/url", "/clean"}) {
            RunResult r = run_past_new_stamps({path, mode});
            EXPECT_EQ(r.status, 1) << path << ' ' << mode;
            EXPECT_EQ(r.out, "") << path << ' ' << mode;
            EXPECT_EQ(r.err, "Can't open file " + path + "\n" + kNotRegular) << path << ' ' << mode;
        }
    }
}

// A folder whose second page is a link to a kernel file: the first is
// converted, the second ends the run unread, the third is never reached.
TEST_F(KernelFiles, ALinkedPageInAFolderEndsTheRunUnread)
{
    struct Mode {
        const char* option;
        const char* text;
    };
    for (const std::string& path : kernel_files()) {
        for (const Mode& mode : {Mode{"/url", "first"}, Mode{"/clean", "first\r\n"}}) {
            SCOPED_TRACE(path + " " + mode.option);
            write_file("a.htm", "<p>first</p>");
            make_symlink("b.htm", path);
            write_file("c.htm", "<p>third</p>");
            RunResult r = run_past_new_stamps({"*.htm", mode.option});
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, created("a.txt"));
            EXPECT_EQ(r.err, "Can't open file b.htm\n" + kNotRegular);
            EXPECT_EQ(read_file("a.txt"), mode.text);
            EXPECT_FALSE(exists("b.txt"));
            EXPECT_FALSE(exists("c.txt"));
            for (const char* name : {"a.htm", "b.htm", "c.htm", "a.txt"})
                ::unlink((dir + "/" + name).c_str());
        }
    }
}

// /proc/self/cmdline holds the run's own arguments, so a rule put in one
// (after /u, which reads only its first letter) would hide the paragraph
// if the sheet were read.
TEST_F(KernelFiles, ALinkedSheetIsPassedOver)
{
    const std::string kPage = "<p class=h>hidden</p><p>shown</p>";
    const std::string kShown = "hidden\r\n\r\nshown\r\n";
    write_input("page.htm", "<link rel=stylesheet href=\"" + from_root("/proc/self/cmdline") + "\">" + kPage);
    RunResult r = run({"page.htm", "/clean", "/u{}.h{display:none}"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, created("page.txt"));
    EXPECT_EQ(read_file("page.txt"), kShown);

    for (const std::string& path : kernel_files()) {
        write_input("page.htm", "<link rel=stylesheet href=\"" + from_root(path) + "\">" + kPage);
        r = run({"page.htm", "/clean"});
        EXPECT_EQ(r.status, 0) << path << ": " << r.err;
        EXPECT_EQ(read_file("page.txt"), kShown) << path;
        // Through a link in the page's own folder, too.
        make_symlink("kernel.css", path);
        write_input("page.htm", "<link rel=stylesheet href=kernel.css>" + kPage);
        r = run({"page.htm", "/clean"});
        EXPECT_EQ(r.status, 0) << path << ": " << r.err;
        EXPECT_EQ(read_file("page.txt"), kShown) << path;
        ::unlink((dir + "/kernel.css").c_str());
    }
}

}  // namespace

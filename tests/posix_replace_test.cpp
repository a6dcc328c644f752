// The POSIX replacement of a text file, called directly: both forms of the
// new file (unnamed, and named where a file system has no unnamed files),
// a failed rename, and the signal that ends a run while a named new file
// exists.
#if !defined(_WIN32)

#include "posix_replace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class PosixReplace : public ::testing::Test {
protected:
    void SetUp() override
    {
        char base[] = "/tmp/untag-replace-XXXXXX";
        ASSERT_NE(::mkdtemp(base), nullptr);
        folder_ = base;
    }
    void TearDown() override
    {
        for (const std::string& name : names())
            ::unlink((folder_ + "/" + name).c_str());
        ::rmdir(folder_.c_str());
    }

    std::string path(const std::string& name) const { return folder_ + "/" + name; }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        if (DIR* dir = ::opendir(folder_.c_str())) {
            while (struct dirent* entry = ::readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..")
                    found.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    void write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }

    std::string folder_;
};

using Create = int (*)(PendingOutput&, const OutputTarget&);

TEST_F(PosixReplace, EitherFormReplacesTheTextWhole)
{
    for (Create create : {&create_pending_file, &create_named_pending_file}) {
        write("a.txt", "older text");
        PendingOutput pending{path("a.txt"), {}};
        int fd = create(pending, OutputTarget{});
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "new", 3), 3);
        // Until it is in place the text is nowhere a search looks.
        EXPECT_EQ(read("a.txt"), "older text");
        for (const std::string& name : names())
            EXPECT_TRUE(name == "a.txt" || name[0] == '.') << name;
        ASSERT_TRUE(place_pending_file(fd, pending));
        EXPECT_EQ(read("a.txt"), "new");
        EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});
    }
}

TEST_F(PosixReplace, DroppedOrFailedTextLeavesTheEarlierOne)
{
    for (Create create : {&create_pending_file, &create_named_pending_file}) {
        write("a.txt", "older text");
        PendingOutput dropped{path("a.txt"), {}};
        int fd = create(dropped, OutputTarget{});
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "new", 3), 3);
        drop_pending_file(fd, dropped);
        EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});

        // A folder in the place of the name: the rename fails.
        PendingOutput failing{path("sub"), {}};
        ASSERT_EQ(::mkdir(path("sub").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(path("sub/inside").c_str(), 0755), 0);
        fd = create(failing, OutputTarget{});
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(place_pending_file(fd, failing));
        ::rmdir(path("sub/inside").c_str());
        ::rmdir(path("sub").c_str());
        EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});
        EXPECT_EQ(read("a.txt"), "older text");
    }
}

// The signal handlers remove a named new file, then end the process by the
// same signal.
TEST_F(PosixReplace, SignalRemovesTheNamedNewFile)
{
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        pid_t child = ::fork();
        if (child == 0) {
            for (int n : {SIGINT, SIGTERM, SIGHUP})
                ::signal(n, SIG_DFL);
            take_posix_signals();
            PendingOutput pending{path("a.txt"), {}};
            int fd = create_named_pending_file(pending, OutputTarget{});
            if (fd < 0 || ::write(fd, "part", 4) != 4)
                ::_exit(2);
            ::raise(signal_number);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number) << status;
        EXPECT_EQ(names(), std::vector<std::string>{});
    }
}

// A signal ignored when the run starts, as nohup leaves SIGHUP, stays
// ignored; a closed pipe fails the write instead of ending the process.
TEST_F(PosixReplace, IgnoredSignalsStayIgnoredAndAClosedPipeFailsTheWrite)
{
    pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN);
        ::signal(SIGPIPE, SIG_DFL);
        take_posix_signals();
        ::raise(SIGHUP);
        int ends[2];
        if (::pipe(ends) != 0)
            ::_exit(2);
        ::close(ends[0]);
        bool failed = ::write(ends[1], "x", 1) < 0 && errno == EPIPE;
        ::_exit(failed ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace

#endif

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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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
        ASSERT_EQ(place_pending_file(fd, pending), Placing::kPlaced);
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
        EXPECT_EQ(place_pending_file(fd, failing), Placing::kFolder);
        ::rmdir(path("sub/inside").c_str());
        ::rmdir(path("sub").c_str());
        EXPECT_EQ(names(), std::vector<std::string>{"a.txt"});
        EXPECT_EQ(read("a.txt"), "older text");
    }
}

// What stands at `path` now: the mode bits, owner and group.
struct stat
facts_of(int fd)
{
    struct stat info {};
    ::fstat(fd, &info);
    return info;
}

OutputTarget
regular_target(mode_t mode, uid_t owner, gid_t group)
{
    OutputTarget target;
    target.exists = true;
    target.kind = FileKind::regular;
    target.links = 1;
    target.writable = true;
    target.mode = mode;
    target.owner = owner;
    target.group = group;
    return target;
}

// Whatever the umask, the new file is the user's alone (0600) from its
// creation until it is given its final owner, group and bits, which it has
// before its first byte.
TEST_F(PosixReplace, EitherFormIsTheUsersAloneUntilItsAccessIsGiven)
{
    mode_t mask = ::umask(0);
    bool root = ::geteuid() == 0;
    struct Case {
        OutputTarget target;
        mode_t final_mode;
        uid_t owner;
        gid_t group;
    };
    std::vector<Case> cases = {
        {OutputTarget{}, 0666, ::geteuid(), ::getegid()},
        {regular_target(0640, ::geteuid(), ::getegid()), 0640, ::geteuid(), ::getegid()},
        {regular_target(0604, ::geteuid(), ::getegid()), 0604, ::geteuid(), ::getegid()},
    };
    if (root)  // a text of another user's keeps its owner and group
        cases.push_back({regular_target(0664, 65534, 65534), 0664, 65534, 65534});
    for (Create create : {&create_pending_file, &create_named_pending_file}) {
        for (const Case& c : cases) {
            PendingOutput pending{path("a.txt"), {}};
            int fd = create(pending, c.target);
            ASSERT_GE(fd, 0);
            // Named, it is the user's alone; unnamed, no other user can
            // open it at all.
            struct stat made = facts_of(fd);
            if (!pending.temporary.empty())
                EXPECT_EQ(made.st_mode & 07777, 0600u);
            else
                EXPECT_EQ(names(), std::vector<std::string>{});
            EXPECT_EQ(made.st_uid, ::geteuid());
            keep_pending_access(fd, pending, c.target);
            struct stat given = facts_of(fd);
            EXPECT_EQ(given.st_mode & 07777, c.final_mode);
            EXPECT_EQ(given.st_uid, c.owner);
            EXPECT_EQ(given.st_gid, c.group);
            drop_pending_file(fd, pending);
        }
    }
    ::umask(mask);
    EXPECT_EQ(names(), std::vector<std::string>{});
}

// A replaced text's access list goes to the new file with its bits: a
// list that lets the user "nobody" read it, and not the file's group,
// whose bits in the mode are the list's mask.
TEST_F(PosixReplace, AccessListOfTheReplacedTextIsKept)
{
    // The list as the kernel stores it: a version, then {tag, permissions,
    // id} per entry.
    struct Entry {
        uint16_t tag, permissions;
        uint32_t id;
    };
    const uint32_t kVersion = 2;
    const Entry kEntries[] = {{0x01, 6, ~0u}, {0x02, 4, 65534}, {0x04, 0, ~0u}, {0x10, 4, ~0u}, {0x20, 0, ~0u}};
    std::string list(reinterpret_cast<const char*>(&kVersion), sizeof kVersion);
    list.append(reinterpret_cast<const char*>(kEntries), sizeof kEntries);
    write("a.txt", "older");
    if (::setxattr(path("a.txt").c_str(), "system.posix_acl_access", list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "no access lists on this file system: " << std::strerror(errno);
    struct stat older {};
    ASSERT_EQ(::stat(path("a.txt").c_str(), &older), 0);
    for (Create create : {&create_pending_file, &create_named_pending_file}) {
        OutputTarget target = regular_target(older.st_mode & 07777, older.st_uid, older.st_gid);
        PendingOutput pending{path("a.txt"), {}};
        int fd = create(pending, target);
        ASSERT_GE(fd, 0);
        keep_pending_access(fd, pending, target);
        std::string kept(256, '\0');
        ssize_t size = ::fgetxattr(fd, "system.posix_acl_access", kept.data(), kept.size());
        ASSERT_GE(size, 0) << std::strerror(errno);
        kept.resize(static_cast<size_t>(size));
        EXPECT_TRUE(kept == list);
        EXPECT_EQ(facts_of(fd).st_mode & 07777, older.st_mode & 07777);
        drop_pending_file(fd, pending);
    }
}

// What comes to stand at the output's name between the new file's making
// and its placing: a regular file (another run's text) is replaced; a
// folder, a symbolic link, a FIFO and a hard-linked file are left as they
// were, and the new file goes.  Whether a file stood there at the start or
// not.
TEST_F(PosixReplace, WhatCameToStandAtTheNameIsKeptUnlessARegularFile)
{
    struct Intruder {
        const char* label;
        Placing placed;
        std::function<void(const std::string&)> make;
    };
    const std::vector<Intruder> intruders = {
        {"regular", Placing::kPlaced,
         [this](const std::string& at) {
             write("other", "other run");
             ::rename(path("other").c_str(), at.c_str());
         }},
        {"folder", Placing::kFolder,
         [this](const std::string& at) {
             ::mkdir(at.c_str(), 0755);
             write("a.txt/inside", "kept");
         }},
        {"link", Placing::kLinkOrSpecial, [](const std::string& at) { ::symlink("b.txt", at.c_str()); }},
        {"fifo", Placing::kLinkOrSpecial, [](const std::string& at) { ::mkfifo(at.c_str(), 0644); }},
        {"hard link", Placing::kLinkOrSpecial,
         [this](const std::string& at) {
             write("b.txt", "linked");
             ::link(path("b.txt").c_str(), at.c_str());
         }},
    };
    for (Create create : {&create_pending_file, &create_named_pending_file}) {
        for (bool stood : {false, true}) {
            for (const Intruder& intruder : intruders) {
                SCOPED_TRACE(std::string(intruder.label) + (stood ? ", a text stood there" : ", nothing stood there"));
                write("b.txt", "b");
                OutputTarget target = stood ? regular_target(0644, ::geteuid(), ::getegid()) : OutputTarget{};
                if (stood)
                    write("a.txt", "older");
                PendingOutput pending{path("a.txt"), {}};
                int fd = create(pending, target);
                ASSERT_GE(fd, 0);
                ASSERT_EQ(::write(fd, "new", 3), 3);
                ::unlink(path("a.txt").c_str());
                intruder.make(path("a.txt"));
                EXPECT_EQ(place_pending_file(fd, pending), intruder.placed);
                struct stat info {};
                ASSERT_EQ(::lstat(path("a.txt").c_str(), &info), 0);
                if (intruder.placed == Placing::kPlaced) {
                    EXPECT_EQ(read("a.txt"), "new");
                } else if (intruder.placed == Placing::kFolder) {
                    EXPECT_TRUE(S_ISDIR(info.st_mode));
                    EXPECT_EQ(read("a.txt/inside"), "kept");
                    ::unlink(path("a.txt/inside").c_str());
                    ::rmdir(path("a.txt").c_str());
                } else {
                    EXPECT_FALSE(S_ISREG(info.st_mode) && info.st_nlink == 1);
                    EXPECT_EQ(read("b.txt"), std::string(intruder.label) == "hard link" ? "linked" : "b");
                }
                ::unlink(path("a.txt").c_str());
                EXPECT_EQ(names(), std::vector<std::string>{"b.txt"});
            }
        }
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

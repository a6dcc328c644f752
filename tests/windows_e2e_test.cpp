// The Windows build under wine: what the Windows host itself brings to the
// search and the files (attributes, drives, names without regard to case).
// These run only when the binary runs under wine.
#include "e2e_harness.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool
under_wine()
{
    const char* runner = std::getenv("UNTAG_TEST_RUNNER");
    return runner != nullptr && std::string(runner).find("wine") != std::string::npos;
}

class WindowsHost : public EndToEnd {
protected:
    void SetUp() override
    {
        EndToEnd::SetUp();
        if (!under_wine())
            GTEST_SKIP() << "a Windows host feature: runs only under wine";
    }

    // Wine keeps the DOS attributes of a file in this extended attribute.
    bool set_dos_attributes(const std::string& name, const std::string& hex)
    {
        return ::setxattr((dir + "/" + name).c_str(), "user.DOSATTRIB", hex.data(), hex.size(), 0) == 0;
    }
};

TEST_F(WindowsHost, HiddenAndSystemFilesAndFoldersNeverMatch)
{
    write_input("a.htm", "<p>plain</p>");
    write_input("RO.HTM", "<p>read-only</p>");
    write_input("h.htm", "<p>hidden</p>");
    write_input("s.htm", "<p>system</p>");
    write_input("folder.htm/inner.htm", "<p>inside</p>");
    ASSERT_EQ(::chmod((dir + "/RO.HTM").c_str(), 0444), 0);
    if (!set_dos_attributes("h.htm", "0x2") || !set_dos_attributes("s.htm", "0x4"))
        GTEST_SKIP() << "this file system keeps no extended attributes";

    RunResult r = run({"*.htm"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("RO.txt") + created("a.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("RO.txt"), "read-only");
    EXPECT_EQ(read_file("a.txt"), "plain");
    EXPECT_EQ(listing(),
              (std::vector<std::string>{"RO.HTM", "RO.txt", "a.htm", "a.txt", "folder.htm", "h.htm", "s.htm"}));
}

// An output name that names the input file itself: "NOTES.txt" is the file
// NOTES.TXT on Windows, and a hard link is the same file under another
// name.  Converting either would truncate the input before it is read.
TEST_F(WindowsHost, OutputNameThatIsTheInputIsSkipped)
{
    write_input("NOTES.TXT", "<p>notes</p>");
    write_input("b.htm", "<p>linked</p>");
    ASSERT_EQ(::link((dir + "/b.htm").c_str(), (dir + "/b.txt").c_str()), 0);
    write_input("c.htm", "<p>page</p>");

    RunResult r = run({"*.*"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("c.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(listing(), (std::vector<std::string>{"NOTES.TXT", "b.htm", "b.txt", "c.htm", "c.txt"}));
}

// A file with a second name (a hard link) is not written through: its
// other name would change with it.
TEST_F(WindowsHost, HardLinkedOutputNameIsNotWritten)
{
    write_input("a.htm", "<p>first</p>");
    write_input("b.htm", "<p>second</p>");
    write_input("kept.dat", "kept as it is");
    ASSERT_EQ(::link((dir + "/kept.dat").c_str(), (dir + "/a.txt").c_str()), 0);

    RunResult r = run({"*.htm"});

    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, created("b.txt"));
    EXPECT_EQ(r.err, "Output file is a link or special file a.txt\n");
    EXPECT_EQ(read_file("b.txt"), "second");
}

// The file specification reaches the file system as it is: with a drive, with
// backslashes, and with names in any case.  Wine's drive Z: is the host's /.
TEST_F(WindowsHost, DriveAndBackslashesNeedNoMapping)
{
    write_input("web/A.HTM", "<p>Hello &amp; welcome<br>world</p>");
    std::string web = "Z:" + dir + "/web/";
    std::replace(web.begin(), web.end(), '/', '\\');

    RunResult r = run({web + "*.htm"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created(web + "A.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("web/A.txt"), "Hello & welcome\r\nworld");
}

TEST_F(WindowsHost, FolderOfTheSpecificationIsFoundInAnyCase)
{
    write_input("Web/A.HTM", "<p>page</p>");

    RunResult r = run({"WEB\\*.HTM"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created("WEB\\A.txt"));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("Web/A.txt"), "page");
}

}  // namespace

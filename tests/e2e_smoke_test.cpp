/*
 * Converts one small page through a wildcard and checks the exit status, both console streams and
 * the exact output.
 */
#include "e2e_harness.h"

namespace {

using Smoke = EndToEnd;

TEST_F(Smoke, RoadOfOneFile)
{
    write_input("A.HTM", "<p>Hello &amp; welcome<br>world</p>");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "working...\nCreated ascii file A.txt\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("A.txt"), "Hello & welcome\r\nworld");
}

}  // namespace

// Hostile input through the binary in the clean mode: a giant attribute,
// script, comment, run of '<', of references and of UTF-8, and nesting a
// million deep.  Each run completes, writes the text a browser would show,
// and stays within a few megabytes of what a one-line page takes.  The
// inputs are written and the outputs compared in pieces, so the test
// itself stays small too; in the sanitizer builds and under valgrind they
// are smaller.
#include "e2e_harness.h"

#include <cstdio>
#include <string>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define UNTAG_UNDER_VALGRIND() (RUNNING_ON_VALGRIND != 0)
#else
#define UNTAG_UNDER_VALGRIND() false
#endif

namespace {

// How much more than a one-line page a run may take, in kilobytes.
constexpr long kFlatMarginKb = 8 * 1024;

bool
under_valgrind()
{
    return UNTAG_UNDER_VALGRIND();
}

// The sanitizer builds test the same code paths on less input: their
// program is ten to fifty times slower.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr size_t kSanitizedMegabytes = 8;
#else
constexpr size_t kSanitizedMegabytes = 0;
#endif

// The size of a giant input: `count` MB, 8 MB at most in a sanitizer build,
// 2 MB under valgrind.
size_t
megabytes(size_t count)
{
    if (under_valgrind())
        count = 2;
    else if (kSanitizedMegabytes != 0 && count > kSanitizedMegabytes)
        count = kSanitizedMegabytes;
    return count * 1024 * 1024;
}

size_t
nesting()
{
    return under_valgrind() ? 20000 : 1000000;
}

// head, `count` times piece, tail: the bytes of a giant file, written or
// compared a megabyte at a time.
struct Repeated {
    std::string head;
    std::string piece;
    size_t count = 0;
    std::string tail;

    size_t size() const { return head.size() + piece.size() * count + tail.size(); }
};

std::string
block_of(const std::string& piece, size_t count)
{
    std::string block;
    block.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        block += piece;
    return block;
}

constexpr size_t kBlockBytes = 1024 * 1024;

// The pieces in one block of about kBlockBytes.
size_t
pieces_per_block(const Repeated& bytes)
{
    return bytes.piece.empty() ? 1 : kBlockBytes / bytes.piece.size() + 1;
}

void
write_repeated(const std::string& path, const Repeated& bytes)
{
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr) << path;
    const size_t per_block = pieces_per_block(bytes);
    const std::string block = block_of(bytes.piece, per_block);
    bool written = std::fwrite(bytes.head.data(), 1, bytes.head.size(), out) == bytes.head.size();
    for (size_t left = bytes.count; left > 0 && written;) {
        size_t pieces = left < per_block ? left : per_block;
        size_t size = pieces * bytes.piece.size();
        written = std::fwrite(block.data(), 1, size, out) == size;
        left -= pieces;
    }
    written = written && std::fwrite(bytes.tail.data(), 1, bytes.tail.size(), out) == bytes.tail.size();
    EXPECT_TRUE(written) << path;
    EXPECT_EQ(std::fclose(out), 0) << path;
}

// Reads the file on from `in` and compares it with `expected`; false at the
// first difference.
bool
read_matches(FILE* in, const char* expected, size_t size, std::string& buffer)
{
    buffer.resize(size);
    return std::fread(buffer.data(), 1, size, in) == size && buffer.compare(0, size, expected, size) == 0;
}

void
expect_file_is(const std::string& path, const Repeated& expected)
{
    FILE* in = std::fopen(path.c_str(), "rb");
    ASSERT_NE(in, nullptr) << path;
    const size_t per_block = pieces_per_block(expected);
    const std::string block = block_of(expected.piece, per_block);
    std::string buffer;
    bool same = read_matches(in, expected.head.data(), expected.head.size(), buffer);
    for (size_t left = expected.count; left > 0 && same;) {
        size_t pieces = left < per_block ? left : per_block;
        same = read_matches(in, block.data(), pieces * expected.piece.size(), buffer);
        left -= pieces;
    }
    same = same && read_matches(in, expected.tail.data(), expected.tail.size(), buffer);
    same = same && std::fgetc(in) == EOF;
    std::fclose(in);
    EXPECT_TRUE(same) << path << " is not the expected " << expected.size() << " bytes";
}

class CleanHostile : public EndToEnd {
protected:
    // The largest resident set of a clean run of a one-line page.
    long baseline_kb()
    {
        write_file("small.htm", "<p>one <b>line</b> &amp; a <a href=\"http://x/\">link</a></p>");
        RunResult r = run({"small.htm", "/clean", "/url"});
        EXPECT_EQ(r.status, 0);
        return r.peak_kb;
    }

    // Converts `input` in the clean mode with `options`: the run completes
    // as any other, in flat memory, and writes `output`.
    void expect_clean_run(const Repeated& input, const Repeated& output, const std::vector<std::string>& options = {})
    {
        long baseline = baseline_kb();
        write_repeated(dir + "/giant.htm", input);
        std::vector<std::string> args = {"giant.htm", "/clean"};
        args.insert(args.end(), options.begin(), options.end());
        RunResult r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, created("giant.txt"));
        EXPECT_EQ(r.err, "");
        // A runner's own memory and valgrind's hide the program's.
        if (!under_runner() && !under_valgrind()) {
            EXPECT_GT(baseline, 0);
            EXPECT_LE(r.peak_kb, baseline + kFlatMarginKb) << "a one-line page takes " << baseline << " KB, "
                                                           << input.size() << " bytes of input " << r.peak_kb << " KB";
        }
        expect_file_is(dir + "/giant.txt", output);
    }
};

TEST_F(CleanHostile, HundredMegabyteAttributeValueIsCut)
{
    const size_t count = megabytes(100);
    expect_clean_run({"<p><img title=x alt=\"", "A", count, "\" src=y>after</p>"},
                     {"[" + std::string(1024, 'A') + "]after\r\n", "", 0, ""});
}

TEST_F(CleanHostile, HundredMegabyteScriptGivesNothing)
{
    const std::string piece = "var s = '</div>' + (a < b) + \"<\\/script>\";\n";
    expect_clean_run({"before<script>", piece, megabytes(100) / piece.size(), "</script>after"},
                     {"beforeafter\r\n", "", 0, ""});
}

TEST_F(CleanHostile, HundredMegabyteCommentNeverClosedDropsTheRest)
{
    const std::string piece = "x -- y - > -!> <!-- z\n";
    expect_clean_run({"before<!--", piece, megabytes(100) / piece.size(), ""}, {"before\r\n", "", 0, ""});
}

TEST_F(CleanHostile, MillionNestedDivs)
{
    const size_t count = nesting();
    std::string closing = block_of("</div>", count);
    expect_clean_run({"", "<div>", count, "deep" + closing + "after"}, {"deep\r\nafter\r\n", "", 0, ""});
}

// Each list indents its items two more blanks, up to 40.
TEST_F(CleanHostile, MillionNestedLists)
{
    const size_t count = nesting();
    std::string closing = block_of("</ul>", count);
    expect_clean_run({"", "<ul>", count, "<li>deep" + closing + "end"},
                     {std::string(40, ' ') + "* deep\r\n\r\nend\r\n", "", 0, ""});
}

TEST_F(CleanHostile, FiftyMegabytesOfLessThanSignsAreText)
{
    const size_t count = megabytes(50);
    expect_clean_run({"", "<", count, ""}, {"", "<", count, "\r\n"});
}

TEST_F(CleanHostile, HundredMegabytesOfReferences)
{
    const size_t count = megabytes(100) / 5;
    expect_clean_run({"", "&amp;", count, ""}, {"", "&", count, "\r\n"});
}

TEST_F(CleanHostile, HundredMegabytesOfFourByteCharacters)
{
    const size_t count = megabytes(100) / 4;
    expect_clean_run({"", "\xF0\x9F\x98\x80", count, ""}, {"", "?", count, "\r\n"});
}

// Pages in multi-byte encodings decode in flat memory too.
TEST_F(CleanHostile, FiftyMegabytesOfShiftJis)
{
    const size_t count = megabytes(50) / 2;
    expect_clean_run({"<meta charset=shift_jis>", "\x82\x60", count, ""}, {"", "A", count, "\r\n"});
}

TEST_F(CleanHostile, FiftyMegabytesOfUtf16)
{
    const size_t count = megabytes(50) / 2;
    expect_clean_run({"\xFF\xFE", std::string("A\0", 2), count, ""}, {"", "A", count, "\r\n"});
}

}  // namespace

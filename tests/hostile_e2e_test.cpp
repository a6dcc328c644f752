// Hostile input through the binary: giant lines, binary files, overlong
// tags, entities, file specifications, typed lines and option texts, and a
// folder of many files.
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "conversion_harness.h"
#include "e2e_harness.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/records.h"

namespace {

using Hostile = EndToEnd;

// Compares large byte strings without printing them whole.
void
expect_same_bytes(const std::string& actual, const std::string& expected)
{
    // Equality is tested first, so the byte search runs only for strings already known to differ.
    if (actual == expected)
        return;
    size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // If one string is a prefix of the other, the loop stops at the shorter size, and that size is
    // the byte reported. ADD_FAILURE does not end the test, so the checks after it still run.
    ADD_FAILURE() << "sizes " << actual.size() << " and " << expected.size() << ", first difference at byte " << at;
}

// The conversion of `bytes` by the library in this process, as the binary
// should write it.
std::string
converted_in_memory(const std::string& bytes, int16_t max_line_length = 0, int16_t keep_urls = 0)
{
    // A length or keep_urls of 0 stands for a run without that option, which is why both default
    // to 0.
    return convert_text(bytes, {.keep_urls = keep_urls, .max_line_length = max_line_length}, Scanner::by_char);
}

std::string
repeated(const std::string& piece, size_t count)
{
    std::string text;
    text.reserve(piece.size() * count);
    for (size_t i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST_F(Hostile, TenMegabyteLineWithoutBlankIsCutEvery254Characters)
{
    const size_t size = 10 * 1024 * 1024;
    // None of these 68 characters is a blank, '<' or '&', so the line offers no place to wrap and
    // no markup. As 254 is not a multiple of 68, neighbouring pieces begin with different
    // characters, and a lost or swapped piece shows up in the comparison.
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.,;:!?";
    std::string line(size, ' ');
    for (size_t i = 0; i < size; ++i)
        line[i] = alphabet[i % alphabet.size()];
    write_input("long.htm", line);

    RunResult r = run({"long.htm", "/len=254"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // With 10485760 characters this is 10485759 / 254 = 41282 warnings for 41283 output lines, the
    // last of 132 characters. The 1 is subtracted because a line of exactly 254 characters gets no
    // warning.
    size_t warnings = (size - 1) / 254;  // one for each full line that gets one more character
    std::string expected_out = "Suspicious line length specified: 254\nworking..." +
                               repeated("Exceedingly long line encountered\n", warnings) +
                               "\nCreated ascii file long.txt\n";
    expect_same_bytes(r.out, expected_out);
    std::string expected;
    expected.reserve(size + 2 * warnings);
    // The line ends go between the pieces, so none follows the last one. append takes whatever is
    // left when fewer than 254 characters remain.
    for (size_t at = 0; at < size; at += 254) {
        if (at != 0)
            expected += "\r\n";
        expected.append(line, at, 254);
    }
    expect_same_bytes(read_file("long.txt"), expected);
}

TEST_F(Hostile, BinaryFilesConvertLikeAnyText)
{
    // The seed is fixed and the standard defines the sequence of mt19937, so each run gets the
    // same bytes and a failure can be repeated.
    std::mt19937 random(20240601);
    std::string noise(256 * 1024, 0);
    for (char& byte : noise)
        byte = static_cast<char>(random() & 0xFF);
    // A Ctrl-Z ends the text, so the raw noise is converted only up to its first 0x1A byte. This
    // copy has none, which sends all 256 KiB through the conversion; the raw noise has a case of
    // its own below.
    std::string noise_without_ctrl_z = noise;
    for (char& byte : noise_without_ctrl_z) {
        if (byte == '\x1a')
            byte = '\x1b';
    }
    // The options go to the binary and the two numbers to the library, so both must name the same
    // settings: "/len=40" goes with 40, "/url" with a keep_urls of 1.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        int16_t max_line_length;
        int16_t keep_urls;
    };
    const Case cases[] = {
        {"NOISE.BIN", noise_without_ctrl_z, {}, 0, 0},
        {"NOISE.BIN", noise_without_ctrl_z, {"/len=40", "/url"}, 40, 1},
        {"NOISE.BIN", noise, {}, 0, 0},
        // Not "NUL.BIN": on Windows that name is the null device.
        {"ZEROS.BIN", std::string(5000, '\0'), {}, 0, 0},
        {"ZEROS.BIN", std::string(5000, '\0'), {"/len=40"}, 40, 0},
        {"FF.BIN", std::string(5000, '\xff'), {}, 0, 0},
        {"FF.BIN", std::string(5000, '\xff'), {"/len=40"}, 40, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(c.options.size()) + " options");
        write_input(c.name, c.bytes);
        std::vector<std::string> args = {c.name};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        // The output is named after the part before the first '.': NOISE.BIN gives NOISE.txt.
        std::string output_name = std::string(c.name).substr(0, std::string(c.name).find('.')) + ".txt";
        // The line is searched for instead of comparing all of stdout, because a line length can
        // add warnings about long lines to it.
        EXPECT_NE(r.out.find("Created ascii file " + output_name + "\n"), std::string::npos);
        expect_same_bytes(read_file(output_name), converted_in_memory(c.bytes, c.max_line_length, c.keep_urls));
    }
    // A NUL or 0xFF byte is text like any other.
    EXPECT_EQ(converted_in_memory(std::string(5000, '\0')), std::string(5000, '\0'));
    // The loop above only shows that binary and library agree; these checks hold the library
    // itself to known output.
    EXPECT_EQ(converted_in_memory(std::string(5000, '\xff')), std::string(5000, '\xff'));
}

// A page of many output buffers, through every state of the scanner: text
// with LF and CR LF line ends, tables, literal blocks, anchors with links,
// entities and tags that act.  The file the binary writes, buffer after
// buffer while the next one fills, must be the reference conversion.
TEST_F(Hostile, PageOfManyOutputBuffersIsWrittenWhole)
{
    std::string page;
    std::mt19937 random(20261222);
    const char* pieces[] = {
        "<p>Plain text &amp; more text, then a line end.</p>\n",
        "Text ending in CR LF<br>\r\n",
        "<table><tr><td>cell\none</td><td>cell two</td></tr>\n</table>\n",
        "<xmp>literal <b>bold</b> &lt;</xmp>\n",
        "<a href=\"http://example.com/x\">a link</a> after <A HREF=rel>one</a>\n",
        "<pre>  code &gt; 1 &copy; &#169; &nosuch;</pre>\r\n",
        "<blockquote class=x>still literal</blockquote><plaintext>\n</plaintext>\n",
        "a long run of words without any markup in it at all, long enough to wrap somewhere\n",
    };
    // Pieces are added whole, so the page passes 3 MiB by less than one piece and ends with a
    // complete one.
    while (page.size() < 3 * 1024 * 1024)
        page += pieces[random() % (sizeof pieces / sizeof pieces[0])];
    write_input("big.htm", page);
    struct Case {
        std::vector<std::string> options;
        int16_t max_line_length;
        int16_t keep_urls;
    };
    const Case cases[] = {{{}, 0, 0}, {{"/len=72"}, 72, 0}, {{"/url"}, 0, 1}, {{"/len=30", "/url"}, 30, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.max_line_length) + " / " + std::to_string(c.keep_urls));
        std::vector<std::string> args = {"big.htm"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = run(args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_NE(r.out.find("Created ascii file big.txt\n"), std::string::npos);
        std::string expected = converted_in_memory(page, c.max_line_length, c.keep_urls);
        // This guards the premise of the test: with a larger buffer or a shorter page, the
        // comparison below could pass without many buffers having been written.
        EXPECT_GT(expected.size(), 8 * TextOutput::kBufferSize);
        expect_same_bytes(read_file("big.txt"), expected);
    }
}

// The expected output is what the binary writes for a file that simply stops at the same place, so
// a Ctrl-Z and the end of the file must act alike inside a tag, an entity or a table, between CR
// and LF, and in an open xmp block.
TEST_F(Hostile, CtrlZAtEveryPositionEndsTheText)
{
    const std::string text = "<p>Hi &amp; you</p>\r\n<table><tr><td>A</td></tr></table>\r\nend &lt;x&gt;\r<xmp><b>";
    // The bound includes text.size(), where the Ctrl-Z follows the whole text; at 0 the prefix
    // file is empty.
    for (size_t at = 0; at <= text.size(); ++at) {
        SCOPED_TRACE("Ctrl-Z at " + std::to_string(at));
        write_input("prefix.htm", text.substr(0, at));
        RunResult prefix = run({"prefix.htm"});
        ASSERT_EQ(prefix.status, 0);
        std::string expected = read_file("prefix.txt");

        // The rest of the text and a second Ctrl-Z follow the first, and nothing of them may reach
        // the output. The '<' after the last \x1a also ends the escape: a hex digit there would be
        // read as part of it.
        write_input("cut.htm", text.substr(0, at) + "\x1a" + text.substr(at) + "\x1a<br>more");
        RunResult cut = run({"cut.htm"});
        EXPECT_EQ(cut.status, 0);
        EXPECT_EQ(cut.out, created("cut.txt"));
        EXPECT_EQ(read_file("cut.txt"), expected);
    }
}

TEST_F(Hostile, OverlongTagsAreCutAt255Characters)
{
    struct Case {
        std::string input;
        std::string output;
    };
    const Case cases[] = {
        {"a<" + std::string(255, 'x') + ">b", "ab"},
        {"a<" + std::string(256, 'x') + ">b", "a>b"},
        {"a<" + std::string(100000, 'x') + ">b", "a" + std::string(100000 - 256, 'x') + ">b"},
        {"a<" + std::string(100000, 'x'), "a" + std::string(100000 - 256, 'x')},
        {"<xmp><" + std::string(100000, 'X') + ">b", "<" + std::string(100000, 'X') + ">b"},
        {"<a href=http://h/" + std::string(300, 'p') + ">t</a>",
         "href=http://h/" + std::string(255 - 16, 'p') + std::string(300 - (255 - 16) - 1, 'p') + ">t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("tag input of " + std::to_string(c.input.size()) + " bytes");
        write_input("tag.htm", c.input);
        RunResult r = run({"tag.htm", "/url"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, created("tag.txt"));
        expect_same_bytes(read_file("tag.txt"), c.output);
    }
}

TEST_F(Hostile, EntityTextsUpTo256CharactersAreWrittenLongerOnesEndTheRun)
{
    for (size_t length : {255u, 256u}) {
        SCOPED_TRACE("entity text of " + std::to_string(length));
        // The length counts the ';', so 256 means 255 letters and the ';'. An unknown entity is
        // written without its '&'.
        std::string entity = std::string(length - 1, 'e') + ";";
        write_input("amp.htm", "a&" + entity + "b");
        RunResult r = run({"amp.htm"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, created("amp.txt"));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("amp.txt"), "a" + entity + "b");
    }
    // Here 256 letters and the ';' make 257, one more than is accepted.
    write_input("amp.htm", "a&" + std::string(256, 'e') + ";b");
    // This file shows that the error ends the whole run and not just one file. It relies on
    // amp.htm being converted before later.htm.
    write_input("later.htm", "later");
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "working...");
    EXPECT_EQ(r.err, "bad ampersand code \n");
    // The text before the entity is still written. The loop left a longer amp.txt behind, so a
    // bare "a" also shows that the old content was replaced.
    EXPECT_EQ(read_file("amp.txt"), "a");
    EXPECT_FALSE(exists("later.txt"));
}

TEST_F(Hostile, SpecificationsOver79CharactersAreConverted)
{
    // 75 letters and ".htm" make 79 characters, 76 make 80, one on each side of the limit in the
    // test's name.
    std::string filespec79 = std::string(75, 's') + ".htm";
    std::string filespec80 = std::string(76, 's') + ".htm";
    write_input(filespec79, "seventy-nine");
    write_input(filespec80, "eighty");

    RunResult fits = run({filespec79});
    EXPECT_EQ(fits.status, 0);
    EXPECT_EQ(fits.out, created(std::string(75, 's') + ".txt"));
    EXPECT_EQ(read_file(std::string(75, 's') + ".txt"), "seventy-nine");

    RunResult r = run({filespec80});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, created(std::string(76, 's') + ".txt"));
    EXPECT_EQ(read_file(std::string(76, 's') + ".txt"), "eighty");
}

TEST_F(Hostile, InputPathsAndOutputNamesOver79CharactersAreConverted)
{
    // The specification "*.htm" is short; the 80 characters come from the name found in the
    // folder.
    std::string name80 = std::string(76, 'n') + ".htm";
    write_input(name80, "x");
    RunResult long_input = run({"*.htm"});
    EXPECT_EQ(long_input.status, 0);
    EXPECT_EQ(long_input.out, created(std::string(76, 'n') + ".txt"));

    // 79 characters without a '.' grow by ".txt" past 79.
    std::string name79 = std::string(79, 'm');
    // The output name has 79 + 4 = 83 characters. "m*" does not match the files of the first half,
    // whose names begin with 'n'.
    write_input(name79, "y");
    RunResult long_output = run({"m*"});
    EXPECT_EQ(long_output.status, 0);
    EXPECT_EQ(long_output.out, created(name79 + ".txt"));
    EXPECT_EQ(read_file(name79 + ".txt"), "y");
}

TEST_F(Hostile, TypedLinesKeep79Characters)
{
    std::string filespec79 = std::string(75, 't') + ".htm";
    write_input(filespec79, "typed");
    write_input("a.htm", "hello world");
    struct Case {
        std::string typed;
        std::string output_name;
        std::string output;
    };
    // In the last case "a.htm" and 74 blanks fill the 79 characters exactly, so "/len=3" begins at
    // the 80th. "hello world" staying on one line shows that the option had no effect.
    const Case cases[] = {
        {filespec79, std::string(75, 't') + ".txt", "typed"},
        // The 80th character stays unread.
        {filespec79 + "Q", std::string(75, 't') + ".txt", "typed"},
        // Trailing blanks do not count; the option past the 79th character
        // is never seen.
        {"a.htm" + std::string(74, ' ') + "/len=3 " + std::string(3914, 'z'), "a.txt", "hello world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("typed line of " + std::to_string(c.typed.size()));
        // Without arguments the program asks for the file name, and the typed line reaches it as
        // standard input.
        RunResult r = run({}, c.typed + "\n");
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "html filename: " + created(c.output_name));
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file(c.output_name), c.output);
    }
}

TEST_F(Hostile, OptionTextsAreCutAt79Characters)
{
    write_input("a.htm", "aaaa bbbb cccc");
    struct Case {
        std::string option;
        int status;
        std::string out;
        std::string err;
        std::string output;
    };
    // The limit counts the text after the '/'. In len79 that is 1 + 76 + 2 = 79 characters, so
    // "=7" survives and the text wraps at 7. In len80 the '7' is the 80th and is lost, which
    // leaves a length of 0 and no wrapping. In del81 both "=" and ";" fall past the 79th, so no
    // delimiter is found.
    const std::string len79 = "/l" + std::string(76, 'x') + "=7";
    const std::string len80 = "/l" + std::string(77, 'x') + "=7";
    const std::string del81 = "/d" + std::string(78, 'x') + "=;";
    const Case cases[] = {
        {len79, 0, created("a.txt"), "", "aaaa\r\nbbbb\r\ncccc"},
        {len80, 0, "Suspicious line length specified: 0\n" + created("a.txt"), "", "aaaa bbbb cccc"},
        {len80 + std::string(3920, 'y'), 0, "Suspicious line length specified: 0\n" + created("a.txt"), "",
         "aaaa bbbb cccc"},
        {del81, 1, "", "Missing delimiter character \n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("option of " + std::to_string(c.option.size()) + " characters");
        RunResult r = run({"a.htm", c.option});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // A failed run is not checked for output, since a.txt may still be there from the cases
        // before.
        if (c.status == 0) {
            EXPECT_EQ(read_file("a.txt"), c.output);
        }
    }
}

TEST_F(Hostile, TenThousandFilesInOneRun)
{
    const int count = 10000;
    std::string expected_out;
    for (int i = 0; i < count; ++i) {
        // The zero padding makes the order of the names the order of the numbers, so expected_out
        // can be built in the loop and compared as a whole.
        char name[16];
        std::snprintf(name, sizeof name, "P%05d", i);
        write_input(std::string(name) + ".HTM", "<b>page " + std::to_string(i) + "</b> &amp; more<br>");
        expected_out += created(std::string(name) + ".txt");
    }
    // The files end in ".HTM", so this pattern also has to match without regard to case.
    RunResult r = run({"*.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    expect_same_bytes(r.out, expected_out);
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "P%05d.txt", i);
        // ASSERT stops at the first wrong file, which keeps one fault from being reported up to
        // 10000 times.
        ASSERT_EQ(read_file(name), "page " + std::to_string(i) + " & more\r\n") << name;
    }
}

}  // namespace

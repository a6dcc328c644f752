// The clean mode reads each page in its encoding, through the real binary:
// in the folder form, the filter form and the record stream, one page per
// family of encodings (with Latin letters, whose ASCII forms show the
// decoding), UTF-16 past the DOS text rules, and the exact mode of the same
// pages unchanged.
#include "e2e_harness.h"

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Encodings = EndToEnd;

struct EncodedPage {
    std::string page;
    std::string text;  // the clean mode's output file
};

// The full-width letters "ＡＢ" read "AB": each encoding's bytes for them.
const std::vector<EncodedPage>&
encoded_pages()
{
    // clang-format off
    static const std::vector<EncodedPage> pages = {
        {"<meta charset=\"iso-8859-2\"><p>\xEC\xB9\xE8\xF8</p>", "escr\r\n"},
        {"<meta http-equiv=Content-Type content=\"text/html; charset=windows-1250\"><p>\xA3\xF3" "d\x9F</p>", "Lodz\r\n"},
        {"<meta charset=macintosh><p>\xAE" "r\xBF</p>", "AEro\r\n"},
        {"<meta charset=latin1><p>caf\xE9 \x93q\x94</p>", "cafe \"q\"\r\n"},
        {"<p>caf\xC3\xA9 and caf\xE9</p>", "cafe and cafe\r\n"},
        // the five bytes Windows-1252 leaves undefined are C1 controls,
        // whether the page names it or is read as UTF-8
        {"<meta charset=windows-1252><p>a\x81\x8D\x8F\x90\x9D" "b</p>", "ab\r\n"},
        {"<p>a\x81\x8D\x8F\x90\x9D" "b</p>", "ab\r\n"},
        {"<meta charset=shift_jis><p>\x82\x60\x82\x61</p>", "AB\r\n"},
        {"<meta charset=euc-jp><p>\xA3\xC1\xA3\xC2</p>", "AB\r\n"},
        {"<meta charset=iso-2022-jp><p>\x1B$B#A#B\x1B(B</p>", "AB\r\n"},
        {"<meta charset=gbk><p>\xA3\xC1\xA3\xC2</p>", "AB\r\n"},
        {"<meta charset=gb18030><p>\xA3\xC1\x81\x30\x8A\x34</p>", "Ac\r\n"},
        {"<meta charset=big5><p>\xA2\xCF\xA2\xD0</p>", "AB\r\n"},
        {"<meta charset=euc-kr><p>\xA3\xC1\xA3\xC2</p>", "AB\r\n"},
        {"<meta charset=iso-2022-kr><p>text</p>", "?\r\n"},
        // what is kept of a title and a tag, with references among the
        // page's bytes, and cut at 1,024 bytes of UTF-8
        {"<meta charset=iso-8859-2><title>\xEC&amp;\xB9</title><p><img alt=\"\xEC&eacute;\xB9\"></p>",
         "e&s\r\n\r\n[ees]\r\n"},
        {"<meta charset=iso-8859-2><img alt=\"" + std::string(600, '\xEC') + "\">", "[" + std::string(512, 'e') + "]\r\n"},
        {"<meta charset=iso-8859-2><img alt=\"x" + std::string(600, '\xEC') + "\">", "[x" + std::string(511, 'e') + "]\r\n"},
        {"<meta charset=iso-8859-2><a href=\"http://x.org/\xEC\">l</a>", "l\r\n"},
        // a UTF-8 mark beats a <meta>
        {"\xEF\xBB\xBF<meta charset=iso-8859-2><p>\xC4\x9B</p>", "e\r\n"},
        // a <meta> past the first 1,024 bytes is not honoured
        {"<p>x</p><!--" + std::string(1020, '-') + "--><meta charset=iso-8859-2><p>\xEC</p>", "x\r\n\r\ni\r\n"},
        // UTF-16: its byte 26 and CR bytes are parts of characters; its
        // character U+001A ends the text, its CR LF is a line end
        {"\xFF\xFE<\0p\0>\0\x1A\x01\r\0\n\0x\0<\0/\0p\0>\0"s, "E x\r\n"},
        {"\xFF\xFE<\0p\0r\0e\0>\0a\0\r\0\n\0b\0\x1A\0c\0"s, "a\r\nb\r\n"},
        {"\xFE\xFF\0<\0p\0>\x01\x1A\0\r\0\n\x01\x0D"s, "E c\r\n"},
    };
    // clang-format on
    return pages;
}

TEST_F(Encodings, EachPageReadsInItsEncoding)
{
    for (const EncodedPage& p : encoded_pages()) {
        SCOPED_TRACE(p.page);
        write_input("page.htm", p.page);
        RunResult r = run({"page.htm", "/clean"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(read_file("page.txt"), p.text);
        forget_input("page.htm");
    }
}

TEST_F(Encodings, TheFilterFormReadsTheSame)
{
    for (const EncodedPage& p : encoded_pages()) {
        SCOPED_TRACE(p.page);
        RunResult r = run({"-", "--clean"}, p.page);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, p.text);
    }
}

// A record's page is read as a file's: each in its own encoding, nothing
// of one carried to the next.
TEST_F(Encodings, EachRecordReadsInItsEncoding)
{
    const std::string input =
        "a\t<meta charset=iso-8859-2>\xEC\xB9\n"
        "b\t\xEC\xE9\n"
        "c\t\xFF\xFEz\\0\\r\\0\\n\\0y\\0\n";
    RunResult r = run({"--records", "--clean"}, input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "a\tok\tes\\r\\n\nb\tok\tie\\r\\n\nc\tok\tz y\\r\\n\n");
}

// The exact mode reads bytes through the DOS text rules as ever: the first
// byte 26 of a UTF-16 page ends it.
TEST_F(Encodings, TheExactModeReadsTheBytesAsEver)
{
    write_input("page.htm", "\xFF\xFE<\0p\0>\0\x1A\x04x\0"s);
    RunResult r = run({"page.htm"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("page.txt"), "\xFF\xFE\0"s);
}

}  // namespace

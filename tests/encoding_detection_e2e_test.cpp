// The clean mode reads an undeclared page in the encoding its bytes fit,
// and every page in the encoding --encoding= names, through the real
// binary: in the folder form, the filter form and the record stream, with
// the pages of tests/fixtures/encodings/.
#include "e2e_harness.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PageEncodings = EndToEnd;

std::string
fixture(const std::string& name)
{
    std::ifstream in(std::string(UNTAG_SOURCE_DIR) + "/tests/fixtures/encodings/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string kRussianText =
    "ru\r\n\r\nEta stranica ne ob\"avlaet svou kodirovku. Brauzer ugadyvaet ee po bajtam i pokazyvaet russkij "
    "tekst pravil'no.\r\n";

// Each undeclared page in a legacy encoding gives the text of the same
// page with its encoding named by a <meta>: all in one folder run, and one
// of them in the filter form.
TEST_F(PageEncodings, AnUndeclaredPageReadsInTheEncodingOfItsBytes)
{
    // clang-format off
    const std::vector<std::string> names = {
        "shift_jis.ja", "euc-jp.ja", "iso-2022-jp.ja", "gbk.zh-cn", "big5.zh-tw", "euc-kr.ko",
        "windows-1251.ru", "koi8-r.ru", "iso-8859-5.ru", "ibm866.ru", "x-mac-cyrillic.ru",
        "windows-1253.el", "iso-8859-7.el", "windows-1250.cs", "iso-8859-2.cs", "windows-1252.fr",
        "windows-1252.de",
    };
    // clang-format on
    for (const std::string& name : names) {
        const std::string page = fixture(name + ".htm");
        ASSERT_FALSE(page.empty()) << name;
        write_input("u-" + name + ".htm", page);
        write_input("d-" + name + ".htm", "<meta charset=" + name.substr(0, name.find('.')) + ">" + page);
    }
    RunResult r = run({"u-*.htm", "d-*.htm", "/clean", "--quiet"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    for (const std::string& name : names)
        EXPECT_EQ(read_file("u-" + name + ".txt"), read_file("d-" + name + ".txt")) << name;
    EXPECT_EQ(read_file("u-koi8-r.ru.txt"), kRussianText);
    RunResult filter = run({"-", "--clean"}, fixture("shift_jis.ja.htm"));
    EXPECT_EQ(filter.status, 0);
    EXPECT_EQ(filter.out, read_file("d-shift_jis.ja.txt"));
}

// --encoding= wins over the page's <meta> and over detection, in every
// page of a folder run, in the filter form and in a record stream; a
// byte-order mark still wins.
TEST_F(PageEncodings, TheNamedEncodingReadsEveryPage)
{
    const std::string koi8 = fixture("koi8-r.ru.htm");
    write_input("a.htm", "<meta charset=windows-1251>" + koi8);
    write_input("b.htm", koi8);
    write_input("c.htm", "\xEF\xBB\xBF<p>\xD0\x96</p>");
    RunResult r = run({"--encoding=KOI8-R", "*.htm", "/clean"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file("a.txt"), kRussianText);
    EXPECT_EQ(read_file("b.txt"), kRussianText);
    EXPECT_EQ(read_file("c.txt"), "Z\r\n");

    RunResult filter = run({"-", "--clean", "--encoding=cskoi8r"}, "<meta charset=windows-1251>" + koi8);
    EXPECT_EQ(filter.status, 0);
    EXPECT_EQ(filter.out, kRussianText);

    RunResult records = run({"--records", "--clean", "--encoding=windows-1251"}, "a\t<meta charset=koi8-r>\xC6\n");
    EXPECT_EQ(records.status, 0);
    EXPECT_EQ(records.out, "a\tok\tZ\\r\\n\n");
}

// Typed at the prompt, "/encoding=" is the DOS option /e, which is
// ignored: the page is read in the encoding it names.
TEST_F(PageEncodings, TypedAtThePromptTheEncodingIsIgnored)
{
    write_input("a.htm", "<meta charset=windows-1251><p>\xC6</p>");
    RunResult r = run({}, "a.htm /clean /encoding=koi8-r\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file("a.txt"), "Z\r\n");
}

}  // namespace

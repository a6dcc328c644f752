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
// page with its encoding named: in a folder run, the filter form and a
// record stream.
TEST_F(PageEncodings, AnUndeclaredPageReadsInTheEncodingOfItsBytes)
{
    // clang-format off
    const std::vector<std::string> names = {
        "shift_jis.ja.htm", "euc-jp.ja.htm", "iso-2022-jp.ja.htm", "gbk.zh-cn.htm", "big5.zh-tw.htm",
        "euc-kr.ko.htm", "windows-1251.ru.htm", "koi8-r.ru.htm", "iso-8859-5.ru.htm", "ibm866.ru.htm",
        "x-mac-cyrillic.ru.htm", "windows-1253.el.htm", "iso-8859-7.el.htm", "windows-1250.cs.htm",
        "iso-8859-2.cs.htm", "windows-1252.fr.htm", "windows-1252.de.htm",
    };
    // clang-format on
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string page = fixture(name);
        ASSERT_FALSE(page.empty());
        const std::string label = name.substr(0, name.find('.'));
        write_input("page.htm", page);
        RunResult named = run({"page.htm", "--clean", "--encoding=" + label});
        EXPECT_EQ(named.status, 0);
        const std::string text = read_file("page.txt");
        RunResult r = run({"page.htm", "/clean"});
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(read_file("page.txt"), text);
        EXPECT_EQ(r.err, "");
        RunResult filter = run({"-", "--clean"}, page);
        EXPECT_EQ(filter.out, text);
        forget_input("page.htm");
    }
    // The text itself, for one of them.
    write_input("page.htm", fixture("koi8-r.ru.htm"));
    run({"page.htm", "/clean"});
    EXPECT_EQ(read_file("page.txt"), kRussianText);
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

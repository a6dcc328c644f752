// The clean mode's reading of a page in its encoding: the byte-order mark,
// HTML's prescan for a <meta>, and the decoders, each case read with its
// input cut into buffers of every size of kChunkSizes.  A case gives the
// encoding found and the text the tokenizer gets, as UTF-8.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "chunk_sizes.h"
#include "encoding/page_reader.h"
#include "encoding/utf8_decoder.h"
#include "fake_host.h"
#include "untag/text_stream.h"

using namespace std::string_literals;

namespace {

// The code point of one character of UTF-8.
char32_t
code_point_of(std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    char32_t cp = 0;
    if (utf8.size() == 1)
        return bytes[0];
    return whole_utf8_sequence(bytes, bytes + utf8.size(), cp) == utf8.size() ? cp : char32_t{0xFFFFFFFF};
}

struct PageRead {
    Encoding encoding = Encoding::utf_8;
    std::string text;
};

PageRead
read_page(const std::string& bytes, size_t chunk, std::optional<Encoding> forced = std::nullopt)
{
    FakeHost host;
    auto in = std::make_unique<TextInput>();
    open_fake_input(host, *in, bytes, chunk);
    auto page = std::make_unique<PageReader>();
    start_page(*page, *in, forced);
    PageRead read;
    read.encoding = page->encoding;
    const unsigned char* text;
    const unsigned char* end;
    while (read_page_text(*page, text, end)) {
        EXPECT_EQ(*end, '<') << "the slack after a span";
        if (page->single_byte == nullptr) {
            read.text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(end - text));
            continue;
        }
        // The page's bytes, made UTF-8 as the layout reads them.
        for (; text < end; ++text) {
            KeptText kept{};
            EXPECT_TRUE(keep_page_bytes(kept, *page->single_byte, text, 1));
            EXPECT_EQ(*text < 0x80 ? char32_t{*text} : char32_t{page->single_byte->chars[*text - 0x80]},
                      code_point_of(kept.view()));
            read.text.append(kept.view());
        }
    }
    EXPECT_FALSE(read_page_text(*page, text, end));
    return read;
}

struct EncodingCase {
    std::string page;
    Encoding encoding;
};

// The prescan and the byte-order marks: the encoding each page is read in.
const std::vector<EncodingCase>&
encoding_cases()
{
    const std::string kFill(1000, ' ');
    // clang-format off
    static const std::vector<EncodingCase> cases = {
        {"<p>no meta", Encoding::utf_8},
        {"", Encoding::utf_8},
        {"<meta charset=\"windows-1251\">", Encoding::windows_1251},
        {"<META CHARSET=KOI8-R>", Encoding::koi8_r},
        {"<meta/charset=koi8-u>", Encoding::koi8_u},
        // quotes and blanks around the label and the '='
        {"<meta charset = ' koi8-r '>", Encoding::koi8_r},
        {"<meta charset=\" gbk\t\">", Encoding::gbk},
        {"<meta\ncharset\n=\nbig5\n>", Encoding::big5},
        // every label of an encoding
        {"<meta charset=latin1>", Encoding::windows_1252},
        {"<meta charset=x-sjis>", Encoding::shift_jis},
        {"<meta charset=gb2312>", Encoding::gbk},
        {"<meta charset=cseuckr>", Encoding::euc_kr},
        {"<meta charset=l2>", Encoding::iso_8859_2},
        // http-equiv and content
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=ISO-8859-2\">", Encoding::iso_8859_2},
        {"<meta content=\"text/html; charset=big5\" http-equiv=content-type>", Encoding::big5},
        {"<meta http-equiv=content-type content=\"text/html;charset='shift_jis'\">", Encoding::shift_jis},
        {"<meta http-equiv=content-type content='charset = \"euc-jp\"'>", Encoding::euc_jp},
        {"<meta http-equiv=content-type content=\"charset=koi8-r;x\">", Encoding::koi8_r},
        {"<meta http-equiv=content-type content=\"charsetx charset=koi8-r\">", Encoding::koi8_r},
        {"<meta http-equiv=content-type content=\"charset='koi8-r\">", Encoding::utf_8},
        {"<meta content=\"text/html; charset=big5\">", Encoding::utf_8},
        {"<meta http-equiv=refresh content=\"charset=big5\">", Encoding::utf_8},
        // a charset wins over a content, the first of a name counts
        {"<meta content=\"charset=big5\" http-equiv=content-type charset=koi8-r>", Encoding::koi8_r},
        {"<meta charset=koi8-r charset=big5>", Encoding::koi8_r},
        // UTF-16 named in a page read byte by byte means UTF-8;
        // x-user-defined means windows-1252
        {"<meta charset=utf-16le>", Encoding::utf_8},
        {"<meta charset=utf-16be>", Encoding::utf_8},
        {"<meta charset=x-user-defined>", Encoding::windows_1252},
        {"<meta charset=iso-2022-kr>", Encoding::replacement},
        // an unknown label: the next <meta> may name one
        {"<meta charset=foo><p>", Encoding::utf_8},
        {"<meta charset=foo><meta charset=big5>", Encoding::big5},
        {"<meta charset=koi8-r><meta charset=big5>", Encoding::koi8_r},
        // a <meta> in a comment, in another tag's attribute, in other markup
        {"<!-- <meta charset=koi8-r> -->", Encoding::utf_8},
        {"<!-- <meta charset=koi8-r> --><meta charset=big5>", Encoding::big5},
        {"<!--><meta charset=koi8-r>", Encoding::koi8_r},
        {"<!---><meta charset=koi8-r>", Encoding::koi8_r},
        {"<!-- x -- ><meta charset=koi8-r>", Encoding::utf_8},
        {"<div title=\"<meta charset=koi8-r>\">", Encoding::utf_8},
        {"<div title='x' <meta charset=koi8-r>", Encoding::utf_8},
        {"<?xml encoding=\"koi8-r\"?><meta charset=big5>", Encoding::big5},
        {"<!doctype html charset=koi8-r><meta charset=big5>", Encoding::big5},
        {"</p charset=koi8-r><meta charset=big5>", Encoding::big5},
        {"<metax charset=koi8-r>", Encoding::utf_8},
        {"<p>text <meta charset=koi8-r>", Encoding::koi8_r},
        // the first 1,024 bytes only
        {kFill + "<meta charset=koi8-r>", Encoding::koi8_r},
        {kFill + std::string(3, ' ') + "<meta charset=koi8-r>", Encoding::koi8_r},
        {kFill + std::string(4, ' ') + "<meta charset=koi8-r>", Encoding::utf_8},
        {kFill + std::string(24, ' ') + "<meta charset=koi8-r>", Encoding::utf_8},
        {"<meta charset=koi8-r" + kFill, Encoding::utf_8},
        // byte-order marks; a UTF-8 mark beats a <meta>
        {"\xEF\xBB\xBF<meta charset=windows-1251>", Encoding::utf_8},
        {"\xFF\xFE<\0p\0"s, Encoding::utf_16le},
        {"\xFE\xFF\0<\0p"s, Encoding::utf_16be},
        {"\xFF\xFE", Encoding::utf_16le},
        {"\xFF", Encoding::utf_8},
        {"\xEF\xBB", Encoding::utf_8},
    };
    // clang-format on
    return cases;
}

TEST(PageEncoding, TheEncodingIsTheMarksThenTheFirstMetasThenUtf8)
{
    for (const EncodingCase& c : encoding_cases()) {
        for (size_t chunk : kChunkSizes) {
            EXPECT_EQ(static_cast<int>(read_page(c.page, chunk).encoding), static_cast<int>(c.encoding))
                << "page: " << c.page << "\nchunk: " << chunk;
        }
    }
}

struct DecodingCase {
    std::string page;
    std::string text;  // UTF-8
};

// The text of pages in each family of encodings.
const std::vector<DecodingCase>&
decoding_cases()
{
    const std::string kMeta = "<meta charset=";
    // clang-format off
    static const std::vector<DecodingCase> cases = {
        // UTF-8 and pages that name none go on as they are
        {"<p>caf\xC3\xA9 \xE9", "<p>caf\xC3\xA9 \xE9"},
        {"<meta charset=utf-8>\xC3\xA9\xFF", "<meta charset=utf-8>\xC3\xA9\xFF"},
        {"\xEF\xBB\xBF<meta charset=koi8-r>\xC3\xA9", "<meta charset=koi8-r>\xC3\xA9"},
        // the first bytes, read before the mark is known, keep the DOS text
        // rules of a page that is no UTF-16
        {"\r\n<p>", "\n<p>"},
        {"\x1A<p>x", ""},
        {"a\r", "a\r"},
        {"\xFF\x1A\xFE", "\xFF"},
        {"\xEF\xBB\xBF\r\n", "\n"},
        // single-byte encodings
        {kMeta + "windows-1251>\xCF\xF0\xE8\xE2\xE5\xF2 x", kMeta + "windows-1251>Привет x"},
        {kMeta + "koi8-r>\xF0\xD2\xC9\xD7\xC5\xD4", kMeta + "koi8-r>Привет"},
        {kMeta + "iso-8859-7>\xC5\xEB\xEB\xDC\xE4\xE1", kMeta + "iso-8859-7>Ελλάδα"},
        {kMeta + "ibm866>\x8C\xA8\xE0", kMeta + "ibm866>Мир"},
        {kMeta + "latin2>\xEC\xB9\xE8\xF8", kMeta + "latin2>ěščř"},
        {kMeta + "windows-1252>\x80\x81\xE9\xC3\xA9", kMeta + "windows-1252>€\xC2\x81éÃ©"},
        {kMeta + "x-user-defined>\x80", kMeta + "x-user-defined>€"},
        // ISO-8859-8-I reads ISO-8859-8's row (0xFB is undefined in both);
        // x-mac-cyrillic's is the table's last row
        {kMeta + "iso-8859-8-i>\xF9\xEC\xE5\xED \xFB", kMeta + "iso-8859-8-i>שלום \xEF\xBF\xBD"},
        {kMeta + "iso-8859-8>\xF9\xEC\xE5\xED", kMeta + "iso-8859-8>שלום"},
        {kMeta + "x-mac-cyrillic>\x8F\xFF", kMeta + "x-mac-cyrillic>П€"},
        {kMeta + "windows-874>\xDB\xA1", kMeta + "windows-874>\xEF\xBF\xBDก"},
        // the DOS text rules apply to their bytes
        {kMeta + "windows-1251>a\r\nb\r\x1A\xCF", kMeta + "windows-1251>a\nb\r"},
        // Shift_JIS: its index, half-width katakana, the user-defined
        // area, a lead byte without its trail byte
        {kMeta + "shift_jis>\x93\xFA\x96\x7B\x8C\xEA\xB6\xC5", kMeta + "shift_jis>日本語ｶﾅ"},
        {kMeta + "shift_jis>\x80\xA0\xF0\x40", kMeta + "shift_jis>\xC2\x80\xEF\xBF\xBD\xEE\x80\x80"},
        {kMeta + "shift_jis>\x93 x\x93", kMeta + "shift_jis>\xEF\xBF\xBD x\xEF\xBF\xBD"},
        // EUC-JP: JIS X 0208, half-width katakana, JIS X 0212
        {kMeta + "euc-jp>\xC6\xFC\xCB\xDC\xB8\xEC\x8E\xB6\x8E\xC5\x8F\xB0\xA1", kMeta + "euc-jp>日本語ｶﾅ丂"},
        {kMeta + "euc-jp>\x8F\xB0x\xC6", kMeta + "euc-jp>\xEF\xBF\xBDx\xEF\xBF\xBD"},
        // ISO-2022-JP: its escapes, and an escape that is none
        {kMeta + "iso-2022-jp>\x1B$B\x46\x7C\x4B\x5C\x38\x6C\x1B(Bx", kMeta + "iso-2022-jp>日本語x"},
        {kMeta + "iso-2022-jp>\x1B(I\x36\x1B(J\x5C~\x1B(B\\", kMeta + "iso-2022-jp>ｶ¥‾\\"},
        {kMeta + "iso-2022-jp>\x1B(B\x1B(Bx", kMeta + "iso-2022-jp>\xEF\xBF\xBDx"},
        {kMeta + "iso-2022-jp>\x1B(Zx\x1B", kMeta + "iso-2022-jp>\xEF\xBF\xBD(Zx\xEF\xBF\xBD"},
        {kMeta + "iso-2022-jp>\x1B$B\x46", kMeta + "iso-2022-jp>\xEF\xBF\xBD"},
        {kMeta + "iso-2022-jp>\x1B$", kMeta + "iso-2022-jp>\xEF\xBF\xBD$"},
        // GBK and gb18030: two bytes, four bytes, the euro sign
        {kMeta + "gbk>\xD6\xD0\xCE\xC4\x80", kMeta + "gbk>中文€"},
        {kMeta + "gb18030>\x81\x30\x8A\x34\x95\x32\x82\x36", kMeta + "gb18030>ç\xF0\xA0\x80\x80"},
        {kMeta + "gb18030>\x81\x30\x81 ", kMeta + "gb18030>\xEF\xBF\xBD" "0\xEF\xBF\xBD "},
        {kMeta + "gb18030>\x84\x31\xA5\x30", kMeta + "gb18030>\xEF\xBF\xBD"},
        {kMeta + "gb18030>\x81\x30", kMeta + "gb18030>\xEF\xBF\xBD"},
        // Big5: plane 2 and the pointers of two code points
        {kMeta + "big5>\xA4\xA4\xA4\xE5\x87\x45\x88\x62", kMeta + "big5>中文\xF0\xA7\x89\xA7\xC3\x8A\xCC\x84"},
        {kMeta + "big5>\xA4<", kMeta + "big5>\xEF\xBF\xBD<"},
        // EUC-KR
        {kMeta + "euc-kr>\xC7\xD1\xB1\xB9\xBE\xEE", kMeta + "euc-kr>한국어"},
        // the replacement encoding: one U+FFFD for the page
        {kMeta + "iso-2022-kr>text", "\xEF\xBF\xBD"},
        // UTF-16: surrogate pairs, an unpaired surrogate, an odd byte
        {"\xFF\xFE<\0p\0>\0\x1A\x04"s, "<p>К"},
        {"\xFE\xFF\xD8\x3D\xDE\x00\xD8\x3D\0x\xDE\0\0"s, "\xF0\x9F\x98\x80\xEF\xBF\xBDx\xEF\xBF\xBD\xEF\xBF\xBD"},
        // and the DOS text rules apply to its characters
        {"\xFF\xFE" "a\0\r\0\n\0b\0\r\0c\0\r\0"s, "a\nb\rc\r"},
        {"\xFF\xFE" "a\0\r\0\x1A\0b\0"s, "a\r"},
        {"\xFE\xFF\0a\0\x1A\0b"s, "a"},
        {"\xFE\xFF\0\r\x1A\x1A\0\n"s, "\r\xE1\xA8\x9A\n"},
    };
    // clang-format on
    return cases;
}

TEST(PageEncoding, EachFamilyDecodesAsTheEncodingStandardSays)
{
    for (const DecodingCase& c : decoding_cases()) {
        for (size_t chunk : kChunkSizes)
            EXPECT_EQ(read_page(c.page, chunk).text, c.text) << "page: " << c.page << "\nchunk: " << chunk;
    }
}

// A long page in a multi-byte encoding: many decoded spans, each lead byte
// somewhere at a buffer's end.
TEST(PageEncoding, ALongPageComesWholeInSpans)
{
    std::string page = "<meta charset=shift_jis>";
    std::string text = page;
    for (int i = 0; i < 20000; ++i) {
        page += "\x93\xFA\x96\x7B x";
        text += "日本 x";
    }
    for (size_t chunk : {size_t{0}, size_t{1}, size_t{7}, size_t{4093}})
        EXPECT_EQ(read_page(page, chunk).text, text) << "chunk: " << chunk;
}

// ---- pages without a declaration ----

std::string
fixture_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Each undeclared page of tests/fixtures/encodings/ (ENCODING.LANGUAGE.htm)
// is read in its encoding, found from its bytes, and gives the text it
// gives when the encoding is named; a Windows-1252 page is read as a page
// without a declaration always was, as UTF-8 with Windows-1252 for the
// bytes that are no UTF-8.
TEST(PageEncoding, AnUndeclaredPageIsReadInTheEncodingItsBytesFit)
{
    const std::filesystem::path folder = std::filesystem::path(UNTAG_SOURCE_DIR) / "tests/fixtures/encodings";
    size_t pages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".htm")
            continue;
        ++pages;
        const std::string name = entry.path().filename().string();
        Encoding named;
        ASSERT_TRUE(encoding_for_label(name.substr(0, name.find('.')), named)) << name;
        const Encoding found = named == Encoding::windows_1252 ? Encoding::utf_8 : named;
        const std::string bytes = fixture_bytes(entry.path());
        const std::string text = read_page(bytes, 0, named).text;
        for (size_t chunk : kChunkSizes) {
            const PageRead read = read_page(bytes, chunk);
            // Greek reads alike in windows-1253 and ISO-8859-7 but for a
            // few letters: the text is what counts.
            if (found == Encoding::utf_8) {
                EXPECT_EQ(static_cast<int>(read.encoding), static_cast<int>(found)) << name << " chunk " << chunk;
            } else {
                EXPECT_EQ(read.text, text) << name << " chunk " << chunk;
            }
        }
    }
    EXPECT_GT(pages, size_t{0}) << "no page in " << folder;
}

// What stays read as UTF-8 (with Windows-1252 for stray bytes), and what
// else decides first.
TEST(PageEncoding, DetectionLeavesUtf8AndDeclaredPagesAsTheyAre)
{
    const std::string koi8 =
        "\xFC\xD4\xC1 \xD3\xD4\xD2\xC1\xCE\xC9\xC3\xC1 \xCE\xC5 \xCF\xC2\xDF\xD1\xD7\xCC\xD1\xC5\xD4 "
        "\xD3\xD7\xCF\xC0 \xCB\xCF\xC4\xC9\xD2\xCF\xD7\xCB\xD5.";
    const std::string russian_utf8 = "Эта страница не объявляет свою кодировку.";
    // clang-format off
    const std::vector<EncodingCase> cases = {
        {"<p>" + koi8, Encoding::koi8_r},
        // ASCII, UTF-8, UTF-8 but for a few stray bytes, Latin-1
        {"<p>plain text", Encoding::utf_8},
        {"<p>" + russian_utf8, Encoding::utf_8},
        {"<p>" + russian_utf8 + " \xE9 \xFC", Encoding::utf_8},
        {"<p>caf\xC3\xA9 and caf\xE9", Encoding::utf_8},
        {"<p>caf\xE9 cr\xE8me br\xFBl\xE9" "e, na\xEFve \x93quotes\x94", Encoding::utf_8},
        // a declaration wins over the bytes
        {"<meta charset=windows-1252><p>" + koi8, Encoding::windows_1252},
        {"<meta charset=utf-8><p>" + koi8, Encoding::utf_8},
        {"\xEF\xBB\xBF<p>" + koi8, Encoding::utf_8},
        // ISO-2022-JP is 7-bit with its escapes
        {"<p>\x1B$B\x46\x7C\x4B\x5C\x38\x6C\x1B(B", Encoding::iso_2022_jp},
        {"<p>\x1B[1m", Encoding::utf_8},
        // the bytes after a Ctrl-Z are no text; those past the prefix are
        // not read
        {"<p>x\x1A" + koi8, Encoding::utf_8},
        {"<p>" + std::string(kDetectedPrefix, 'x') + koi8, Encoding::utf_8},
        {"<p>" + std::string(kDetectedPrefix - 200, 'x') + koi8, Encoding::koi8_r},
    };
    // clang-format on
    for (const EncodingCase& c : cases) {
        for (size_t chunk : kChunkSizes) {
            EXPECT_EQ(static_cast<int>(read_page(c.page, chunk).encoding), static_cast<int>(c.encoding))
                << "page: " << c.page.substr(0, 80) << "\nchunk: " << chunk;
        }
    }
}

// --encoding=: the named encoding over the page's <meta> and its bytes; a
// byte-order mark still wins.
TEST(PageEncoding, ANamedEncodingWinsOverAllButAByteOrderMark)
{
    struct ForcedCase {
        std::string page;
        Encoding forced;
        std::string text;
    };
    // clang-format off
    const std::vector<ForcedCase> cases = {
        {"<p>\xF0\xD2\xC9", Encoding::windows_1251, "<p>рТЙ"},
        {"<meta charset=koi8-r><p>\xCF\xF0\xE8", Encoding::windows_1251, "<meta charset=koi8-r><p>При"},
        {"<p>\x93\xFA\x96\x7B", Encoding::shift_jis, "<p>日本"},
        {"<p>caf\xC3\xA9", Encoding::utf_8, "<p>caf\xC3\xA9"},
        {"\xEF\xBB\xBF<p>\xC3\xA9", Encoding::windows_1251, "<p>\xC3\xA9"},
        {"\xFF\xFEx\0"s, Encoding::windows_1251, "x"},
        {"x\0\r\0\n\0\x1A\x04"s, Encoding::utf_16le, "x\nК"},
        {"\0x"s, Encoding::utf_16be, "x"},
        {"<p>\x80", Encoding::x_user_defined, "<p>€"},
    };
    // clang-format on
    for (const ForcedCase& c : cases) {
        for (size_t chunk : kChunkSizes)
            EXPECT_EQ(read_page(c.page, chunk, c.forced).text, c.text) << "page: " << c.page << "\nchunk: " << chunk;
    }
}

TEST(PageEncoding, LabelsAreReadWithoutLetterCaseOrBlanks)
{
    Encoding encoding;
    ASSERT_TRUE(encoding_for_label(" \tUTF8\n", encoding));
    EXPECT_EQ(encoding, Encoding::utf_8);
    ASSERT_TRUE(encoding_for_label("Windows-1251", encoding));
    EXPECT_EQ(encoding, Encoding::windows_1251);
    ASSERT_TRUE(encoding_for_label("unicode-1-1-utf-8", encoding));
    EXPECT_FALSE(encoding_for_label("", encoding));
    EXPECT_FALSE(encoding_for_label("utf-7", encoding));
    EXPECT_FALSE(encoding_for_label("windows-1251x", encoding));
    EXPECT_FALSE(encoding_for_label(std::string(40, 'a'), encoding));
}

}  // namespace

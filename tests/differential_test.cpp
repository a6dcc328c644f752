// The bulk scanner (convert_stream) against the per-character reference
// (convert_stream_by_char): the same output bytes, the same console output,
// the same end modes and stream flags, on random inputs from two
// generators (markup biased towards the characters that matter, and pages
// of real HTML pieces), on inputs across the buffer boundary, and on real
// pages found at run time.  And the clean mode's fast build against its
// plain build, on random pages of the pieces its short cuts take and on
// the same real pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "conversion_harness.h"
#include "untag/ascii.h"
#include "untag/tag_table.h"

using namespace std::string_literals;

namespace {

namespace fs = std::filesystem;

struct RunPlan {
    std::vector<std::string> inputs;
    RunOptions options;
    std::vector<size_t> chunks;
    MarkupState start;
};

std::string
describe(const RunPlan& run)
{
    std::string text = "keep_urls " + std::to_string(run.options.keep_urls) + ", max_line_length " +
                       std::to_string(run.options.max_line_length) + ", delimiter " +
                       std::to_string(run.options.table_delimiter);
    for (size_t k = 0; k < run.inputs.size(); ++k) {
        text += "\nfile " + std::to_string(k) + ", chunk " + std::to_string(run.chunks[k % run.chunks.size()]) + ": \"";
        text += run.inputs[k].size() <= 2000 ? visible(run.inputs[k]) : std::to_string(run.inputs[k].size()) + " bytes";
        text += "\"";
    }
    return text;
}

// A build of the bulk scan against the reference's conversion of the same
// run; true when they agree in everything.
bool
agrees_with(const Conversion& reference, Scanner scanner, const RunPlan& run)
{
    Conversion fast = convert_files(run.inputs, run.options, scanner, run.chunks, run.start);
    if (fast == reference)
        return true;
    SCOPED_TRACE(scanner_name(scanner));
    for (size_t k = 0; k < fast.outputs.size() && k < reference.outputs.size(); ++k) {
        if (fast.outputs[k] != reference.outputs[k]) {
            size_t at = 0;
            while (at < fast.outputs[k].size() && at < reference.outputs[k].size() &&
                   fast.outputs[k][at] == reference.outputs[k][at])
                ++at;
            ADD_FAILURE() << "output " << k << " differs at byte " << at << " of " << fast.outputs[k].size() << " / "
                          << reference.outputs[k].size() << "\nfast:      \""
                          << visible(fast.outputs[k].substr(at, 200)) << "\"\nreference: \""
                          << visible(reference.outputs[k].substr(at, 200)) << "\"";
        }
    }
    EXPECT_EQ(fast.outputs.size(), reference.outputs.size());
    EXPECT_EQ(fast.input_flags, reference.input_flags);
    EXPECT_EQ(fast.ended_by_error, reference.ended_by_error);
    EXPECT_EQ(fast.exit_status, reference.exit_status);
    EXPECT_EQ(fast.console_out, reference.console_out);
    EXPECT_EQ(fast.console_err, reference.console_err);
    EXPECT_EQ(fast.state, reference.state);
    EXPECT_EQ(fast.column, reference.column);
    return false;
}

// Both builds of the bulk scan against the reference; the reference's
// conversion.
Conversion
expect_scanners_agree(const RunPlan& run, bool& agreed)
{
    Conversion reference = convert_files(run.inputs, run.options, Scanner::by_char, run.chunks, run.start);
    bool fast = agrees_with(reference, Scanner::fast, run);
    bool sse2 = agrees_with(reference, Scanner::fast_sse2, run);
    agreed = fast && sse2;
    return reference;
}

bool
scanners_agree(const RunPlan& run)
{
    bool agreed = false;
    expect_scanners_agree(run, agreed);
    return agreed;
}

// Random markup, heavy in the bytes and words the converter decides on.
class MarkupGenerator {
public:
    explicit MarkupGenerator(unsigned seed) : rng_(seed) {}

    unsigned below(unsigned n) { return std::uniform_int_distribution<unsigned>(0, n - 1)(rng_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

    std::string input()
    {
        unsigned pieces = below(8) == 0 ? below(1500) : below(120);
        std::string text;
        for (unsigned i = 0; i < pieces; ++i)
            add_piece(text);
        return text;
    }

    RunPlan run()
    {
        RunPlan r;
        size_t files = 1 + below(3);
        for (size_t k = 0; k < files; ++k) {
            r.inputs.push_back(input());
            r.chunks.push_back(chunk());
        }
        r.options.keep_urls = static_cast<int16_t>(below(2));
        r.options.max_line_length = line_length();
        r.options.table_delimiter = below(2) == 0 ? ';' : static_cast<unsigned char>(below(256));
        if (below(4) == 0) {
            r.start.closing_tag = static_cast<int16_t>(below(2));
            r.start.in_table = static_cast<int16_t>(below(2));
            r.start.in_anchor = static_cast<int16_t>(r.options.keep_urls ? below(2) : 0);
            r.start.literal_mode = static_cast<int16_t>(below(2));
        }
        return r;
    }

private:
    int16_t line_length()
    {
        switch (below(6)) {
        case 0:
        case 1:
            return 0;
        case 2:
            return static_cast<int16_t>(between(1, 12));
        case 3:
            return static_cast<int16_t>(between(-5, 300));
        case 4:
            return static_cast<int16_t>(between(250, 300));
        default:
            return static_cast<int16_t>(between(13, 80));
        }
    }

    size_t chunk()
    {
        static const size_t kChunks[] = {0, 0, 1, 2, 3, 4, 5, 7, 8, 15, 16, 17, 64, 255, 256, 257};
        if (below(4) == 0)
            return static_cast<size_t>(between(1, 600));
        return kChunks[below(sizeof kChunks / sizeof kChunks[0])];
    }

    void add_piece(std::string& text)
    {
        static const char kSingles[] = "<<<<>>>>&&&&;;//  \t\r\r\n\n\n\"'=!-#";
        static const char kLetters[] = "abdhilmnpqrstxyzcegkouABDHLMPRTX";
        // clang-format off
        static const char* const kWords[] = {
            "table",     "TABLE",       "a href=http:", "A HREF=HTTP:", "br",         "BR",
            "td",        "th",          "tr",           "xmp",          "listing",    "plaintext",
            "blockquote", "BlockQuote", "/a",           "/td",          "/tr",        "/table",
            "/xmp",      "/listing",    "/plaintext",   "/blockquote",  "amp;",       "lt;",
            "gt;",       "quot;",       "copy;",        "AMP;",         "aMp;",       "href",
            "http:",     "http://x/y",  "address",      "img src=",     " title=",    "<!--",
            "-->",       "nbsp;",       "#169;",        "\r\n",         "<br>",       "</td>",
            "</tr>",     "<table>",     "</table>",     "<xmp>",        "</xmp>",     "<a href=",
            "</a>",      "&amp;",       "&lt;",
        };
        // clang-format on
        switch (below(20)) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            text += kSingles[below(sizeof kSingles - 1)];
            break;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            text += kLetters[below(sizeof kLetters - 1)];
            break;
        case 11:
        case 12:
        case 13:
        case 14:
            text += kWords[below(sizeof kWords / sizeof kWords[0])];
            break;
        case 15:
            text += static_cast<char>(below(3) == 0 ? 0 : 0xFF);
            break;
        case 16:
            // A Ctrl-Z ends the input: rare, or little else would be read.
            text += below(40) == 0 ? '\x1A' : static_cast<char>(below(256));
            break;
        case 17:
            // Runs of letters near the bounds of the tag and entity texts.
            if (below(6) == 0)
                text += std::string(static_cast<size_t>(between(245, 262)), kLetters[below(8)]);
            else
                text += std::string(below(20), kLetters[below(8)]);
            break;
        case 18:
            text += std::string(below(12), below(2) == 0 ? ' ' : '\t');
            break;
        default:
            // A whole tag, mostly short, sometimes near the 256-character bound.
            text += '<';
            text += kWords[below(sizeof kWords / sizeof kWords[0])];
            if (below(5) == 0)
                text += std::string(static_cast<size_t>(between(230, 260)), 'v');
            if (below(2) == 0)
                text += '>';
            break;
        }
    }

    std::mt19937 rng_;
};

TEST(Differential, RandomInputs)
{
    MarkupGenerator generator(20240611u);
    int failures = 0;
    for (int i = 0; i < 3000 && failures < 3; ++i) {
        RunPlan run = generator.run();
        SCOPED_TRACE("case " + std::to_string(i) + "\n" + describe(run));
        if (!scanners_agree(run))
            ++failures;
    }
}

// The tags that a name of the tag table makes: in small letters, in
// capitals and in mixed case, opening and closing, alone, with an
// attribute, with a blank before the '>', one letter longer, cut by a NUL,
// and running on past the characters the bulk scan counts; and the name
// one letter short.
std::vector<std::string>
tags_from_name(std::string_view name)
{
    std::string lower(name);
    std::string upper = lower;
    std::string mixed = lower;
    for (size_t i = 0; i < lower.size(); ++i) {
        upper[i] = static_cast<char>(upper_ascii(static_cast<unsigned char>(lower[i])));
        if (i % 2 == 0)
            mixed[i] = upper[i];
    }
    std::vector<std::string> tags;
    for (const std::string& spelled : {lower, upper, mixed}) {
        for (const std::string& start : {"<" + spelled, "</" + spelled}) {
            for (const std::string& end :
                 {">"s, " href=http://x/y>"s, " >"s, "s>"s, "\0x>"s, std::string(20, 'q') + ">"}) {
                tags.push_back(start + end);
            }
        }
    }
    if (lower.size() > 1) {
        std::string shorter(name.substr(0, name.size() - 1));
        tags.push_back("<" + shorter + ">");
        tags.push_back("</" + shorter + ">");
    }
    return tags;
}

// Every name of the tag table, in the tags it makes, through both scans in
// every mode: a row added to the table must act alike in both.
TEST(Differential, EveryRowOfTheTagTable)
{
    int failures = 0;
    for (const TagEntry& row : kTagTable) {
        std::string page;
        for (const std::string& tag : tags_from_name(row.name))
            page += "a" + tag + "b\nc ";
        for (int16_t keep_urls : {0, 1}) {
            for (int16_t max_line_length : {0, 20}) {
                for (int modes = 0; modes < 4 && failures < 3; ++modes) {
                    RunPlan run;
                    run.inputs = {page, "<br>x\n</td>" + page};
                    run.options = {.keep_urls = keep_urls, .max_line_length = max_line_length};
                    run.chunks = {0, 5};
                    run.start.in_table = static_cast<int16_t>(modes & 1);
                    run.start.literal_mode = static_cast<int16_t>(modes >> 1);
                    SCOPED_TRACE("row \"" + std::string(row.name) + "\"\n" + describe(run));
                    if (!scanners_agree(run))
                        ++failures;
                }
            }
        }
    }
}

// Every row of the tag table acts, through both scans, on the tag it is
// written for: the tag gives another output or other modes than a tag that
// no row takes.
TEST(Differential, EveryRowOfTheTagTableActs)
{
    const std::string plain = "zz9";
    for (const TagEntry& row : kTagTable)
        ASSERT_FALSE(row_takes(row, reinterpret_cast<const unsigned char*>(plain.data()), plain.size()));
    for (const TagEntry& row : kTagTable) {
        std::string slash = row.acts == TagActs::on_closing ? "/" : "";
        RunOptions options{.keep_urls = static_cast<int16_t>(row.acts == TagActs::while_keeping_urls)};
        for (Scanner scanner : {Scanner::fast, Scanner::fast_sse2, Scanner::by_char}) {
            SCOPED_TRACE("row \"" + std::string(row.name) + "\", " + scanner_name(scanner));
            Conversion acted = convert_files({"x<" + slash + std::string(row.name) + ">y\nz"}, options, scanner);
            Conversion ignored = convert_files({"x<" + slash + plain + ">y\nz"}, options, scanner);
            EXPECT_TRUE(acted.outputs != ignored.outputs || !(acted.state == ignored.state))
                << "output \"" << visible(acted.outputs.at(0)) << "\", modes " << acted.state;
        }
    }
}

// Every input read through the two scanners a byte per fill and whole: the
// buffer refills must never change what comes out.
TEST(Differential, RandomInputsAcrossChunkSizes)
{
    MarkupGenerator generator(7u);
    int failures = 0;
    for (int i = 0; i < 300 && failures < 3; ++i) {
        RunPlan run = generator.run();
        run.chunks = {1};
        Conversion one_byte = convert_files(run.inputs, run.options, Scanner::fast, run.chunks, run.start);
        run.chunks = {0};
        Conversion whole = convert_files(run.inputs, run.options, Scanner::fast, run.chunks, run.start);
        SCOPED_TRACE("case " + std::to_string(i) + "\n" + describe(run));
        if (one_byte.outputs != whole.outputs || !(one_byte.state == whole.state)) {
            ADD_FAILURE() << "a byte per fill and whole differ";
            ++failures;
        }
    }
}

bool
has_html_name(const fs::path& path)
{
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return ext == ".htm" || ext == ".html";
}

// The first `limit` bytes of a file.
std::string
read_prefix(const fs::path& path, size_t limit)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// HTML files below `root`, sorted; at most `limit`, spread over the list.
std::vector<fs::path>
find_pages(const fs::path& root, size_t limit)
{
    std::vector<fs::path> found;
    std::error_code error;
    if (!fs::is_directory(root, error))
        return found;
    auto options = fs::directory_options::skip_permission_denied;
    for (fs::recursive_directory_iterator it(root, options, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file(error) && has_html_name(it->path()))
            found.push_back(it->path());
    }
    std::sort(found.begin(), found.end());
    if (found.size() <= limit)
        return found;
    std::vector<fs::path> spread;
    for (size_t i = 0; i < limit; ++i)
        spread.push_back(found[i * found.size() / limit]);
    return spread;
}

void
compare_on_pages(const std::vector<fs::path>& pages)
{
    constexpr size_t kMaxBytes = 64 * 1024;
    std::vector<std::string> texts;
    for (const fs::path& page : pages)
        texts.push_back(read_prefix(page, kMaxBytes));
    const RunOptions configurations[] = {
        {},
        {.keep_urls = 1, .max_line_length = 72},
        {.keep_urls = 1, .max_line_length = 9, .table_delimiter = '\t'},
    };
    const std::vector<size_t> chunkings[] = {{0}, {4099}, {1, 0}};
    int failures = 0;
    for (size_t i = 0; i < texts.size() && failures < 3; ++i) {
        for (size_t c = 0; c < std::size(configurations); ++c) {
            // Each page after the one before it, so that modes carry over.
            RunPlan run;
            if (i > 0)
                run.inputs.push_back(texts[i - 1]);
            run.inputs.push_back(texts[i]);
            run.options = configurations[c];
            run.chunks = chunkings[c];
            SCOPED_TRACE(pages[i].string() + ", configuration " + std::to_string(c));
            if (!scanners_agree(run))
                ++failures;
        }
    }
}

TEST(Differential, ExamplePages)
{
    std::vector<fs::path> pages = find_pages(fs::path(UNTAG_SOURCE_DIR) / "examples", 1000);
    if (pages.empty())
        GTEST_SKIP() << "no pages in examples/";
    compare_on_pages(pages);
}

TEST(Differential, InstalledDocumentation)
{
    std::vector<fs::path> pages = find_pages("/usr/share/doc", 50);
    if (pages.empty())
        GTEST_SKIP() << "no HTML files under /usr/share/doc";
    compare_on_pages(pages);
}

// --- Pages of real HTML pieces ---------------------------------------------
//
// The second generator: pages built from the pieces real pages are made of,
// cut into fills of random sizes and grown past the stream buffers, so that
// tags, entities, CR LF pairs and output lines fall across every kind of
// boundary.

// Pieces that real pages are made of, and the odd ones that make the rules
// of the conversion show.
// clang-format off
const std::vector<std::string> kPieces = {
    "<p>", "</p>", "<P CLASS=\"x\">", "<a href=\"http://x.org/A.html\">", "<A HREF=http://Y/>", "</a>",
    "<a name=n>", "</A>", "<address href=http://z/>", "<img href=http://i/>", "<br>", "<BR>", "</br>",
    "<br/>", "< br>", "<td>", "</td>", "</TD>", "<th align=left>", "</th>", "<tr>", "</tr>", "</Tr>",
    "<table border=1>", "<TABLE>", "</table>", "</tablex>", "<tables>", "<xmp>", "</xmp>",
    "<xmp class=x>", "<blockquote>", "</blockquote>", "</blockquotex>", "<listing>", "</listing>",
    "<plaintext>", "</PLAINTEXT>", "<pre>", "</pre>", "<!-- a > b -->", "<>", "</>", "<t>", "<tt>",
    "<title>", "<tbody>", "<x\0mp>", std::string("<b\0r>", 5), std::string("<\0>", 3), "<li>",
    "&amp;", "&AMP;", "&aMP;", "&lt;", "&gt;", "&quot;", "&copy;", "&nbsp;", "&#160;", "&amp",
    "&", "& ", "&&", "&x\n", std::string("&a\0mp;", 6), "\n", "\r\n", "\r", "\r\r\n", "\n\n", "\t",
    " ", "  ", "text", "a few words of text", "Hello", "\xff", std::string(1, '\0'), ">", ";",
    "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor",
};
// clang-format on

// `errors`: whether a piece may end the run ("bad ampersand code").
std::string
random_piece(std::mt19937& rng, bool errors)
{
    std::uniform_int_distribution<int> kind(0, 99);
    int k = kind(rng);
    if (k < 80)
        return kPieces[std::uniform_int_distribution<size_t>(0, kPieces.size() - 1)(rng)];
    if (k < 88)  // a run of letters: long words and lines without a blank
        return std::string(std::uniform_int_distribution<size_t>(1, 400)(rng), 'w');
    if (k < 92) {  // a long tag, around the 256-character bound
        size_t n = std::uniform_int_distribution<size_t>(240, 270)(rng);
        std::string tag(n + 2, 'x');
        tag.front() = '<';
        tag.back() = '>';
        return tag;
    }
    if (k < 94) {  // a long entity text, around its bound
        size_t n = std::uniform_int_distribution<size_t>(244, errors ? 260 : 255)(rng);
        std::string entity(n + 2, 'e');
        entity.front() = '&';
        entity.back() = ';';
        return entity;
    }
    if (k < 95)
        return "\x1a";  // ends the input
    std::string bytes(std::uniform_int_distribution<size_t>(1, 8)(rng), ' ');
    for (char& ch : bytes)
        ch = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
    return bytes;
}

// Puts a blank into every run of 200 characters that could make an entity
// text overlong, so that the page cannot end the run.
void
break_overlong_entities(std::string& page)
{
    size_t run = 0;
    for (char& ch : page) {
        unsigned char byte = static_cast<unsigned char>(ch);
        if (byte == '&' || is_entity_terminator(byte))
            run = 0;
        else if (++run == 200)
            ch = ' ';
    }
}

std::string
random_page(std::mt19937& rng, size_t size, bool errors)
{
    std::string page;
    while (page.size() < size)
        page += random_piece(rng, errors);
    if (!errors)
        break_overlong_entities(page);
    // Most pages go on to their end; a Ctrl-Z may stay in one of four of
    // those that may end the run.
    if (!errors || std::uniform_int_distribution<int>(0, 3)(rng) != 0) {
        for (char& ch : page)
            if (ch == '\x1a')
                ch = 'z';
    }
    return page;
}

RunPlan
random_case(std::mt19937& rng, size_t largest, bool errors)
{
    static const int16_t kLengths[] = {0, 0, 0, 1, 2, 5, 10, 72, 79, 133, 254, 300, -3};
    RunPlan c;
    c.options.max_line_length = kLengths[std::uniform_int_distribution<size_t>(0, std::size(kLengths) - 1)(rng)];
    c.options.keep_urls = static_cast<int16_t>(std::uniform_int_distribution<int>(0, 1)(rng));
    c.options.table_delimiter = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? '\n' : ';';
    size_t files = std::uniform_int_distribution<size_t>(1, 3)(rng);
    for (size_t i = 0; i < files; ++i) {
        size_t size = std::uniform_int_distribution<size_t>(0, largest)(rng);
        c.inputs.push_back(random_page(rng, size, errors));
        static const size_t kChunks[] = {0, 0, 1, 2, 3, 7, 16, 255, 256, 257, 4096};
        c.chunks.push_back(kChunks[std::uniform_int_distribution<size_t>(0, std::size(kChunks) - 1)(rng)]);
    }
    return c;
}

// Runs of random pages of at most `largest` bytes, one for each seed from 1
// to `count` times `seed_step`, until the first that the scans disagree on.
void
expect_random_pages_agree(uint32_t count, uint32_t seed_step, size_t largest, bool errors)
{
    for (uint32_t seed = 1; seed <= count; ++seed) {
        std::mt19937 rng(seed * seed_step);
        RunPlan run = random_case(rng, largest, errors);
        SCOPED_TRACE("seed " + std::to_string(seed));
        if (!scanners_agree(run))
            return;
    }
}

TEST(FastPath, SmallRandomPages)
{
    expect_random_pages_agree(3000, 1, 600, true);
}

TEST(FastPath, PagesLargerThanTheBuffers)
{
    expect_random_pages_agree(40, 7919, 3 * TextInput::kBufferSize, false);
}

TEST(FastPath, OutputLargerThanItsBuffer)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed * 104729);
        RunPlan run = random_case(rng, 0, false);
        run.inputs = {random_page(rng, 8 * TextOutput::kBufferSize, false)};
        run.chunks = {0};
        SCOPED_TRACE("seed " + std::to_string(seed));
        bool agreed = false;
        Conversion reference = expect_scanners_agree(run, agreed);
        if (!agreed)
            return;
        EXPECT_GT(reference.outputs[0].size(), TextOutput::kBufferSize);
    }
}

// A CR LF pair and a tag placed on every offset around a buffer boundary.
TEST(FastPath, PiecesAcrossTheBufferBoundary)
{
    const std::string kTails[] = {"\r\nx", "<td>y</td>", "&amp;z", "<br>\r\n", std::string(300, 'x') + "<x>"};
    for (const std::string& tail : kTails) {
        for (size_t offset = TextInput::kBufferSize - 40; offset <= TextInput::kBufferSize + 8; ++offset) {
            for (int16_t length : {0, 72}) {
                RunPlan run;
                run.inputs.push_back(std::string(offset, 'a') + tail + "<table>" + tail);
                run.chunks.push_back(0);
                run.options.max_line_length = length;
                SCOPED_TRACE("offset " + std::to_string(offset) + ", line length " + std::to_string(length));
                if (!scanners_agree(run))
                    return;
            }
        }
    }
}

// --- The clean mode's two builds ----------------------------------------------
//
// The fast build of the clean mode's machine (Scanner::fast) against its
// plain build, the tokenizer's states and the decoder alone
// (Scanner::by_char): the same bytes for every page, every option set and
// every cut of the input into buffers.

bool
clean_builds_agree(const RunPlan& run)
{
    Conversion plain = convert_files(run.inputs, run.options, Scanner::by_char, run.chunks);
    Conversion fast = convert_files(run.inputs, run.options, Scanner::fast, run.chunks);
    if (fast == plain)
        return true;
    for (size_t k = 0; k < fast.outputs.size() && k < plain.outputs.size(); ++k) {
        size_t at = 0;
        while (at < fast.outputs[k].size() && at < plain.outputs[k].size() &&
               fast.outputs[k][at] == plain.outputs[k][at])
            ++at;
        ADD_FAILURE() << "clean output " << k << " differs at byte " << at << "\nfast:  \""
                      << visible(fast.outputs[k].substr(at, 200)) << "\"\nplain: \""
                      << visible(plain.outputs[k].substr(at, 200)) << "\"";
    }
    EXPECT_EQ(fast.outputs.size(), plain.outputs.size());
    EXPECT_EQ(fast.console_err, plain.console_err);
    return false;
}

const RunOptions kCleanConfigurations[] = {
    {.clean_mode = 1},
    {.keep_urls = 1, .max_line_length = 72, .clean_mode = 1},
    {.max_line_length = 9, .table_delimiter = '\t', .clean_mode = 1, .no_css = 1},
};

// Pieces of pages that the clean mode's short cuts and its states read
// differently: references named and numeric, whole and cut, in text and in
// attribute values; the attributes of the attribute table and others;
// UTF-8 that is plain, that stands apart and that is broken; raw text,
// script, svg and hidden content.
// clang-format off
const std::vector<std::string> kCleanPieces = {
    "<p>", "</p>", "<div class=\"a b\">", "</div>", "<span id=x style=\"display:none\">", "</span>",
    "<a href=\"http://x/?a=1&amp;copy=2\">", "<a HREF=/y title=t>", "</a>", "<img src=i.png alt=\"&lt;A&gt;\">",
    "<img alt=x src=y>", "<script src=s.js type=module>", "</script>", "<style media=print>", "</style>",
    "<input type=text value=v>", "<ol start=3>", "<li>", "</ol>", "<font color=red face=x>", "</font>",
    "<details open>", "<summary>", "</details>", "<p hidden>", "<template>", "</template>", "<svg>", "<text>",
    "</svg>", "<title>", "</title>", "<textarea>", "</textarea>", "<br/>", "</br>", "<pre>", "</pre>", "<!--",
    "-->", "<![CDATA[", "]]>", "<table><tr><td>", "</td><td>", "</table>", "&amp;", "&amp", "&notin;", "&notit;",
    "&#169;", "&#x2014;", "&#X1F600;", "&#0;", "&#99999999999;", "&#;", "&#x;", "&", "&;", "&CounterClockwiseContourIntegral;",
    "caf\xc3\xa9", "\xce\xba\xce\xb8", "\xe4\xb8\xad\xe6\x96\x87", "\xf0\x9f\x98\x80", "\xc2\xa0", "\xe3\x80\x80",
    "\xc3", "\xe4\xb8", "\x81", "\xff", " ", "  ", "\n", "\t", "text", "a few words", "<", ">", "=", "\"", "'",
};
// clang-format on

std::string
random_clean_page(std::mt19937& rng, size_t size)
{
    std::string page;
    std::uniform_int_distribution<size_t> piece(0, kCleanPieces.size() - 1);
    while (page.size() < size)
        page += kCleanPieces[piece(rng)];
    return page;
}

TEST(Differential, CleanBuildsAgreeOnRandomPages)
{
    static const size_t kChunks[] = {0, 1, 2, 3, 7, 16, 255};
    for (uint32_t seed = 1; seed <= 600; ++seed) {
        std::mt19937 rng(seed);
        RunPlan run;
        run.inputs = {random_clean_page(rng, std::uniform_int_distribution<size_t>(0, 900)(rng))};
        run.options = kCleanConfigurations[seed % std::size(kCleanConfigurations)];
        run.chunks = {kChunks[seed % std::size(kChunks)]};
        SCOPED_TRACE("seed " + std::to_string(seed) + "\n" + describe(run));
        if (!clean_builds_agree(run))
            return;
    }
}

void
compare_clean_builds_on_pages(const std::vector<fs::path>& pages)
{
    constexpr size_t kMaxBytes = 256 * 1024;
    int failures = 0;
    for (size_t i = 0; i < pages.size() && failures < 3; ++i) {
        std::string text = read_prefix(pages[i], kMaxBytes);
        for (size_t c = 0; c < std::size(kCleanConfigurations); ++c) {
            RunPlan run;
            run.inputs = {text};
            run.options = kCleanConfigurations[c];
            run.chunks = {c == 0 ? size_t{0} : 4099};
            SCOPED_TRACE(pages[i].string() + ", clean configuration " + std::to_string(c));
            if (!clean_builds_agree(run))
                ++failures;
        }
    }
}

TEST(Differential, CleanBuildsAgreeOnPages)
{
    std::vector<fs::path> pages = find_pages(fs::path(UNTAG_SOURCE_DIR) / "examples", 1000);
    for (const fs::path& page : find_pages(fs::path(UNTAG_SOURCE_DIR) / "tests" / "fixtures", 1000))
        pages.push_back(page);
    for (const fs::path& page : find_pages("/usr/share/doc", 50))
        pages.push_back(page);
    ASSERT_FALSE(pages.empty()) << "no pages in examples/";
    compare_clean_builds_on_pages(pages);
}

}  // namespace

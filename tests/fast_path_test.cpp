// The bulk conversion path against the per-character one, on random pages
// built from HTML pieces: every run must give the same output bytes and
// leave the same modes, line writer column and stream flags behind.  The
// inputs are cut into fills of random sizes and grow past the stream
// buffers, so tags, entities, CR LF pairs and output lines fall across
// every kind of boundary.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "conversion_harness.h"
#include "fake_host.h"
#include "untag/convert.h"
#include "untag/driver.h"
#include "untag/line_writer.h"
#include "untag/records.h"
#include "untag/run_end.h"
#include "untag/text_stream.h"

namespace {

struct Outcome {
    std::vector<std::string> outputs;
    bool ended = false;
    MarkupState state;
    int16_t column = 0;
    std::vector<int> flags;  // eof, fail, bad of every input

    bool operator==(const Outcome&) const = default;
};

struct Case {
    std::vector<std::string> files;
    std::vector<size_t> chunks;  // bytes per fill for each file, 0: a whole buffer
    int16_t max_line_length = 0;
    int16_t keep_urls = 0;
    unsigned char delimiter = ';';
};

Outcome
convert(const Case& c, Scanner scanner)
{
    reset_run_state();
    run_options = {.keep_urls = c.keep_urls, .max_line_length = c.max_line_length, .table_delimiter = c.delimiter};
    FakeHost host;
    Outcome outcome;
    for (size_t i = 0; i < c.files.size(); ++i) {
        std::string name = "f";
        name += std::to_string(i);
        close_output(output_file);
        open_fake_output(host, output_file, name + ".txt");
        TextInput in;
        open_fake_input(host, in, c.files[i], c.chunks[i], name + ".htm");
        try {
            convert_with(scanner, in);
        } catch (const RunEnded&) {
            outcome.ended = true;
            flush_output(output_file);
        }
        outcome.outputs.push_back(host.bytes_of(name + ".txt"));
        outcome.flags.insert(outcome.flags.end(), {in.eof, in.fail, in.bad});
        if (outcome.ended)
            break;
    }
    close_output(output_file);
    outcome.state = markup_state;
    outcome.column = line_writer.column;
    return outcome;
}

// Pieces that real pages are made of, and the odd ones that make the rules
// of the conversion show.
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

Case
random_case(std::mt19937& rng, size_t largest, bool errors)
{
    static const int16_t kLengths[] = {0, 0, 0, 1, 2, 5, 10, 72, 79, 133, 254, 300, -3};
    Case c;
    c.max_line_length = kLengths[std::uniform_int_distribution<size_t>(0, std::size(kLengths) - 1)(rng)];
    c.keep_urls = static_cast<int16_t>(std::uniform_int_distribution<int>(0, 1)(rng));
    c.delimiter = std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? '\n' : ';';
    size_t files = std::uniform_int_distribution<size_t>(1, 3)(rng);
    for (size_t i = 0; i < files; ++i) {
        size_t size = std::uniform_int_distribution<size_t>(0, largest)(rng);
        c.files.push_back(random_page(rng, size, errors));
        static const size_t kChunks[] = {0, 0, 1, 2, 3, 7, 16, 255, 256, 257, 4096};
        c.chunks.push_back(kChunks[std::uniform_int_distribution<size_t>(0, std::size(kChunks) - 1)(rng)]);
    }
    return c;
}

// One build of the bulk scan on `c` against the per-character `reference`.
void
expect_same_as(const Outcome& reference, const Case& c, uint32_t seed, Scanner scanner)
{
    Outcome bulk = convert(c, scanner);
    if (bulk == reference)
        return;
    ADD_FAILURE() << scanner_name(scanner) << ", seed " << seed << ", line length " << c.max_line_length
                  << ", urls " << c.keep_urls << "; ended " << bulk.ended << " / " << reference.ended
                  << ", column " << bulk.column << " / " << reference.column << ", modes "
                  << bulk.state.closing_tag << bulk.state.in_table << bulk.state.in_anchor
                  << bulk.state.literal_mode << " / " << reference.state.closing_tag << reference.state.in_table
                  << reference.state.in_anchor << reference.state.literal_mode << ", files "
                  << bulk.outputs.size() << " / " << reference.outputs.size();
    for (size_t i = 0; i < bulk.outputs.size() && i < reference.outputs.size(); ++i) {
        const std::string& a = bulk.outputs[i];
        const std::string& b = reference.outputs[i];
        if (a == b)
            continue;
        size_t at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at])
            ++at;
        ADD_FAILURE() << "file " << i << " differs at byte " << at << " of " << a.size() << " / " << b.size();
        break;
    }
}

// Both builds of the bulk scan against the per-character conversion, whose
// outcome it returns.
Outcome
expect_same(const Case& c, uint32_t seed)
{
    Outcome reference = convert(c, Scanner::by_char);
    expect_same_as(reference, c, seed, Scanner::fast);
    expect_same_as(reference, c, seed, Scanner::fast_sse2);
    return reference;
}

TEST(FastPath, SmallRandomPages)
{
    for (uint32_t seed = 1; seed <= 3000; ++seed) {
        std::mt19937 rng(seed);
        expect_same(random_case(rng, 600, true), seed);
        if (HasFailure())
            return;
    }
}

TEST(FastPath, PagesLargerThanTheBuffers)
{
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        std::mt19937 rng(seed * 7919);
        expect_same(random_case(rng, 3 * TextInput::kBufferSize, false), seed);
        if (HasFailure())
            return;
    }
}

TEST(FastPath, OutputLargerThanItsBuffer)
{
    for (uint32_t seed = 1; seed <= 4; ++seed) {
        std::mt19937 rng(seed * 104729);
        Case c = random_case(rng, 0, false);
        c.files = {random_page(rng, 8 * TextOutput::kBufferSize, false)};
        c.chunks = {0};
        Outcome reference = expect_same(c, seed);
        if (HasFailure())
            return;
        EXPECT_GT(reference.outputs[0].size(), TextOutput::kBufferSize);
    }
}

// A CR LF pair and a tag placed on every offset around a buffer boundary.
TEST(FastPath, PiecesAcrossTheBufferBoundary)
{
    const std::string kTails[] = {"\r\nx", "<td>y</td>", "&amp;z", "<br>\r\n", std::string(300, 'x') + "<x>"};
    uint32_t seed = 0;
    for (const std::string& tail : kTails) {
        for (size_t offset = TextInput::kBufferSize - 40; offset <= TextInput::kBufferSize + 8; ++offset) {
            for (int16_t length : {0, 72}) {
                Case c;
                c.files.push_back(std::string(offset, 'a') + tail + "<table>" + tail);
                c.chunks.push_back(0);
                c.max_line_length = length;
                expect_same(c, ++seed);
                if (HasFailure())
                    return;
            }
        }
    }
}

}  // namespace

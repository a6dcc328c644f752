// Fuzzes the clean mode's conversion of one or two files in one run,
// through the text-mode input stream fed from memory.
//
// Input layout: 3 header bytes, then the page; a byte 0x1E in the page
// ends a style sheet before it, which goes in front of the page (and of
// each file) as a <style> block; a byte 0x1F in the page splits it into
// two files, converted one after the other in one run.
//   byte 0   bit 0: keep_urls; bits 1-2: the table delimiter, one of
//            ';', TAB, 0xA7 and '|'
//   byte 1   0-127: no wrapping; 128-255: the line length 5 to 132
//   byte 2   the block size of the memory input for the third cutting
//            (0 counts as 1)
//
// Checked for every input:
//  - the output is the same whether the input comes whole or in blocks of
//    1, 3 or byte 2's bytes;
//  - it holds only printable ASCII, TAB, CR LF and the delimiter;
//  - the run never ends with an error;
//  - the second file's output is its output alone: nothing carries over;
//  - nothing of a script's or a style's content reaches the output: with
//    every "</" of the page made "<", NUL, "/" and every Ctrl-Z (which ends
//    a text-mode file) made ESC, "<style>" page "</style>QZ" gives "QZ"
//    (or nothing: the page, read as a sheet, may hide it; with --no-css
//    "QZ" alone), and so does "<script>" page "</script>QZ" when the page
//    holds no "<!--"; when it does, its "</script>" may end a
//    double-escaped part instead, and the script runs to the end of the
//    file: "QZ" or nothing.
//    These pages begin with a <meta> that names UTF-8, so that one the
//    content names (ISO-2022-JP, whose escapes change how the bytes after
//    them read, or the replacement encoding) cannot take the place of the
//    tokenizer's reading; every other check reads the page in the
//    encoding it names.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "clean_conversion.h"
#include "clean_properties.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "untag/run_state.h"

namespace {

constexpr size_t kHeaderSize = 3;
constexpr unsigned char kFileSeparator = 0x1F;
constexpr unsigned char kSheetEnd = 0x1E;
constexpr unsigned char kDelimiters[] = {';', '\t', 0xA7, '|'};
constexpr std::string_view kMarker = "QZ";

struct CleanRun {
    RunOptions options;
    size_t chunk = 1;
    std::string page;
    std::string sheet;  // as a <style> block in front of each file
};

std::string without_end_tags(const std::string& page);

CleanRun
decode_input(const uint8_t* data, size_t size)
{
    uint8_t header[kHeaderSize] = {};
    size_t header_size = size < kHeaderSize ? size : kHeaderSize;
    std::memcpy(header, data, header_size);
    CleanRun run;
    run.options.clean_mode = 1;
    run.options.keep_urls = header[0] & 1;
    run.options.table_delimiter = kDelimiters[(header[0] >> 1) & 3];
    run.options.max_line_length = static_cast<int16_t>(header[1] < 128 ? 0 : header[1] - 128 + 5);
    run.chunk = header[2] == 0 ? 1 : header[2];
    run.page.assign(reinterpret_cast<const char*>(data + header_size), size - header_size);
    size_t sheet_end = run.page.find(static_cast<char>(kSheetEnd));
    if (sheet_end != std::string::npos) {
        run.sheet = "<style>" + without_end_tags(run.page.substr(0, sheet_end)) + "</style>";
        run.page.erase(0, sheet_end + 1);
    }
    return run;
}

// The page as the content of a raw-text element: no "</" that could end
// it, no Ctrl-Z that would end the file.
std::string
without_end_tags(const std::string& page)
{
    std::string content;
    content.reserve(page.size() + page.size() / 8);
    for (size_t i = 0; i < page.size(); ++i) {
        char ch = page[i] == '\x1A' ? '\x1B' : page[i];
        content += ch;
        if (ch == '<' && i + 1 < page.size() && page[i + 1] == '/')
            content += '\0';
    }
    return content;
}

void
check_nothing_of_the_content_shows(const CleanRun& run)
{
    const std::string content = without_end_tags(run.page);
    const std::string shown = std::string(kMarker) + "\r\n";
    const std::string utf8 = "<meta charset=utf-8>";
    const std::string style_page = utf8 + "<style>" + content + "</style>" + std::string(kMarker);
    std::string after_style = convert_clean_page(run.options, style_page, 0);
    if (after_style != shown && !after_style.empty())
        fail("the content of a style reached the output");
    RunOptions no_css = run.options;
    no_css.no_css = 1;
    if (convert_clean_page(no_css, style_page, 0) != shown)
        fail("the content of a style reached the output");
    std::string after_script =
        convert_clean_page(run.options, utf8 + "<script>" + content + "</script>" + std::string(kMarker), 0);
    bool escaped = content.find("<!--") != std::string::npos;
    if (after_script != shown && !(escaped && after_script.empty()))
        fail("the content of a script reached the output");
}

}  // namespace

int
fuzz_clean_input(const uint8_t* data, size_t size)
{
    CleanRun run = decode_input(data, size);
    const std::string page = run.sheet + run.page;
    const std::string whole = convert_clean_page(run.options, page, 0);
    if (const char* fault = clean_output_fault(whole, run.options.table_delimiter))
        fail(fault);
    for (size_t chunk : {size_t{1}, size_t{3}, run.chunk}) {
        if (convert_clean_page(run.options, page, chunk) != whole)
            fail("the output depends on how the input is cut into blocks");
    }
    size_t separator = run.page.find(static_cast<char>(kFileSeparator));
    if (separator != std::string::npos) {
        std::string second = run.sheet + run.page.substr(separator + 1);
        std::vector<std::string> outputs =
            convert_clean_files(run.options, {run.sheet + run.page.substr(0, separator), second}, run.chunk);
        if (outputs[1] != convert_clean_page(run.options, second, 0))
            fail("the first file of a run changed the output of the second");
    }
    check_nothing_of_the_content_shows(run);
    return 0;
}

// Fuzzes the fast build of the clean mode's machine against its plain
// build, the tokenizer's states alone: the same page gives the same bytes, with every
// set of options and however the input is cut.
//
// Input layout: 2 header bytes, then the page.
//   byte 0   bit 0: keep_urls; bits 1-2: the table delimiter, one of
//            ';', TAB, 0xA7 and '|'
//   byte 1   0-127: no wrapping; 128-255: the line length 5 to 132
//
// Checked for every input:
//  - with the header's options, the fast paths give the states' output
//    for the page whole and read in blocks of every size from 1 to 64
//    bytes, so that a buffer ends at every byte of a short page;
//  - with each option set of kOptionSets, the page whole gives the same
//    output on both paths.
#include <cstdint>
#include <cstring>
#include <string>

#include "clean_conversion.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "untag/run_state.h"

namespace {

constexpr size_t kHeaderSize = 2;
constexpr size_t kLargestBlock = 64;
constexpr unsigned char kDelimiters[] = {';', '\t', 0xA7, '|'};

struct OptionSet {
    bool keep_urls;
    unsigned char delimiter;
    int16_t line_length;
};

constexpr OptionSet kOptionSets[] = {
    {false, ';', 0}, {true, ';', 0}, {false, '\t', 0},  {false, ';', 72},
    {true, '|', 72}, {true, ';', 5}, {false, 0xA7, 12},
};

RunOptions
clean_options(const OptionSet& set)
{
    RunOptions options;
    options.clean_mode = 1;
    options.keep_urls = set.keep_urls;
    options.table_delimiter = set.delimiter;
    options.max_line_length = set.line_length;
    return options;
}

std::string
convert_by_states(const RunOptions& options, const std::string& page)
{
    return convert_clean_page(options, page, 0, ScanKind::by_char);
}

}  // namespace

int
fuzz_clean_paths_input(const uint8_t* data, size_t size)
{
    uint8_t header[kHeaderSize] = {};
    size_t header_size = size < kHeaderSize ? size : kHeaderSize;
    std::memcpy(header, data, header_size);
    std::string page(reinterpret_cast<const char*>(data + header_size), size - header_size);
    OptionSet own{(header[0] & 1) != 0, kDelimiters[(header[0] >> 1) & 3],
                  static_cast<int16_t>(header[1] < 128 ? 0 : header[1] - 128 + 5)};
    RunOptions options = clean_options(own);
    const std::string expected = convert_by_states(options, page);
    for (size_t chunk = 0; chunk <= kLargestBlock && chunk <= page.size(); ++chunk) {
        if (convert_clean_page(options, page, chunk) != expected)
            fail("the fast paths and the states differ");
    }
    for (const OptionSet& set : kOptionSets) {
        RunOptions other = clean_options(set);
        if (convert_clean_page(other, page, 0) != convert_by_states(other, page))
            fail("the fast paths and the states differ with another option set");
    }
    return 0;
}

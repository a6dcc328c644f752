// The table harness of the clean mode's conversion tests: each case's input
// goes through the conversion call whole and cut into buffers of several
// sizes, so that every state meets a buffer's end, and each output is
// checked byte for byte, once through the fast build of the machine and
// once through its plain build, the tokenizer's states alone.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chunk_sizes.h"
#include "conversion_harness.h"

struct CleanCase {
    std::string input;
    RunOptions options;
    std::string expected;  // the output file, its line ends written as \n here
};

inline std::string
with_crlf(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '\n')
            out += '\r';
        out += ch;
    }
    return out;
}

inline void
check_clean_cases(const std::vector<CleanCase>& cases)
{
    for (Scanner build : {Scanner::fast, Scanner::by_char}) {
        for (const CleanCase& c : cases) {
            for (size_t chunk : kChunkSizes) {
                SCOPED_TRACE("input \"" + visible(c.input) + "\", chunk " + std::to_string(chunk) +
                             (build == Scanner::fast ? "" : ", the states alone"));
                std::string out = convert_text(c.input, c.options, build, chunk);
                EXPECT_EQ(visible(out), visible(with_crlf(c.expected)));
            }
        }
    }
}

// The memo of named references gives what the look-up gives, for every
// name of HTML's list, written in full, cut short and followed by more
// letters, met once and met again.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "html/reference_memo.h"

namespace {

std::vector<std::string>
reference_names()
{
    std::ifstream in(std::string(UNTAG_SOURCE_DIR) + "/data/html/entities.tsv");
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != '#')
            names.push_back(line.substr(0, line.find('\t')));
    }
    return names;
}

void
expect_same_match(const std::string& text)
{
    NamedMatch looked_up = match_named_reference(text.data(), text.size());
    for (int time = 0; time < 2; ++time) {
        NamedMatch remembered = remembered_named_match(text.data(), text.size());
        EXPECT_EQ(remembered.size, looked_up.size) << text;
        EXPECT_EQ(remembered.first, looked_up.first) << text;
        EXPECT_EQ(remembered.second, looked_up.second) << text;
    }
}

}  // namespace

TEST(ReferenceMemo, GivesWhatTheLookUpGives)
{
    const std::vector<std::string> names = reference_names();
    ASSERT_GT(names.size(), 2000U);
    for (const std::string& name : names) {
        if (name.back() != ';') {
            EXPECT_LE(name.size(), kLongestLegacyName) << name;
        }
        expect_same_match(name);
        expect_same_match(name + "xyz7");
        expect_same_match(name.substr(0, name.size() - 1));
    }
    for (const char* text : {"notit;", "notin", "ampx", "copyright", "a", "Z9;"})
        expect_same_match(text);
}

// Replays each fuzz target over its seed corpus (fuzz/corpus/<target>/) and
// over every input that once made it fail (tests/fuzz_regressions/<target>/),
// with the same property checks as under libFuzzer.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion_harness.h"
#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "quiet_output.h"
#include "untag/convert.h"
#include "untag/line_writer.h"
#include "untag/records.h"

namespace {

struct FuzzTarget {
    const char* name;
    // The result is not used by the replay; a broken property is reported by throwing
    // PropertyFailed.
    int (*input)(const uint8_t* data, size_t size);
};

void
PrintTo(const FuzzTarget& target, std::ostream* out)
{
    *out << target.name;
}

// Each name is also the folder of the target's seeds and of its former failures, and the suffix of
// its test, so it can't be changed here alone.
const FuzzTarget kTargets[] = {
    {"fuzz_convert", fuzz_convert_input},
    {"fuzz_options", fuzz_options_input},
    {"fuzz_paths", fuzz_paths_input},
    {"fuzz_clean", fuzz_clean_input},
    {"fuzz_clean_paths", fuzz_clean_paths_input},
    {"fuzz_records", fuzz_records_input},
};

// A folder that can't be opened gives an empty list, which the caller must judge. Names starting
// with '.' are left out, among them "." and "..". readdir promises no order, so the paths are
// sorted to replay alike everywhere.
std::vector<std::string>
files_in(const std::string& folder)
{
    std::vector<std::string> paths;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (struct dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.')
                paths.push_back(folder + "/" + entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::string
slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void
replay(const FuzzTarget& target, const std::string& path)
{
    std::string bytes = slurp(path);
    std::string failure;
    {
        // The failure is carried out of this block as text, so that the check below runs only
        // after quiet is destroyed.
        QuietOutput quiet;
        try {
            target.input(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        } catch (const PropertyFailed& failed) {
            failure = failed.what();
        }
    }
    EXPECT_EQ(failure, "") << path;
}

class FuzzReplay : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzReplay, SeedsAndFormerFailuresKeepEveryProperty)
{
    const FuzzTarget& target = GetParam();
    std::vector<std::string> seeds = files_in(std::string(UNTAG_SOURCE_DIR) + "/fuzz/corpus/" + target.name);
    // Without this an empty or misplaced corpus would pass with nothing replayed. The folder of
    // former failures has no such check, because a target may have none.
    ASSERT_FALSE(seeds.empty()) << "no seed corpus for " << target.name;
    for (const std::string& path : seeds)
        replay(target, path);
    for (const std::string& path : files_in(std::string(UNTAG_SOURCE_DIR) + "/tests/fuzz_regressions/" + target.name))
        replay(target, path);
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

// Found by fuzz_convert: the bulk scanner decided on the first 11 characters
// of a tag, so the closing tag "/blockquotex" ended literal mode as if it
// were "/blockquote".
TEST(FuzzFound, ClosingTagOfTwelveCharactersIsNoLiteralTag)
{
    // "/blockquotex" has 12 characters and its first 11 are exactly "/blockquote". Literal mode
    // must go on, so only <xmp> disappears and the later <b> stays as text.
    const std::string text = "<xmp>a</blockquotex>b<b>c</PLAINTEXTX>";
    const std::string expected = "a</blockquotex>b<b>c</PLAINTEXTX>";
    // Each scanner must give the same text.
    for (Scanner scanner : {Scanner::fast, Scanner::fast_sse2, Scanner::by_char})
        EXPECT_EQ(convert_text(text, {}, scanner), expected) << scanner_name(scanner);
}

}  // namespace

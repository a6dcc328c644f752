// The pages in examples/ and the text committed next to them: every
// conversion shown there must be what the program writes, byte for byte.
#include "e2e_harness.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The folder in the source tree, not a copy, so the tests compare with the committed texts
// directly.
const fs::path kExamples = fs::path(UNTAG_SOURCE_DIR) / "examples";

// A missing file fails the running test with its path and then reads as empty, so the test goes on
// to its other checks.
std::string
read_example(const fs::path& relative)
{
    std::ifstream in(kExamples / relative, std::ios::binary);
    EXPECT_TRUE(in.good()) << "missing " << (kExamples / relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The page names (without ".htm") in examples/, sorted.
std::vector<std::string>
example_pages()
{
    // Takes only files directly in the folder, so the texts under examples/expected/ are not
    // touched. With the error code given, a folder that cannot be opened yields an empty list
    // instead of an exception.
    std::vector<std::string> pages;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(kExamples, error)) {
        if (entry.path().extension() == ".htm")
            pages.push_back(entry.path().stem().string());
    }
    // Directory order is unspecified, while the folder run expects its console lines in the order
    // of this list.
    std::sort(pages.begin(), pages.end());
    return pages;
}

using Examples = EndToEnd;

// The run that scripts/setup.sh makes: the whole folder at once, so the
// mode flags one page leaves behind would show in the next page's text.
TEST_F(Examples, FolderRunGivesTheCommittedTexts)
{
    std::vector<std::string> pages = example_pages();
    // Guards against an empty or shortened list, with which the loops below would check little or
    // nothing.
    ASSERT_GE(pages.size(), 5u);
    std::string console;
    // Builds the expected console along with the inputs, one pair of lines for each page. The
    // program prints the path with a backslash, as the argument has it, while the test reads and
    // writes the same files with a slash.
    for (const std::string& page : pages) {
        write_input("examples/" + page + ".htm", read_example(page + ".htm"));
        console += "working...\nCreated ascii file examples\\" + page + ".txt\n";
    }

    RunResult r = run({"examples\\*.htm"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, console);
    for (const std::string& page : pages) {
        std::string expected = read_example(page + ".txt");
        // Compares inside EXPECT_TRUE, so that a failure prints the short message and not both
        // whole texts.
        EXPECT_TRUE(read_file("examples/" + page + ".txt") == expected)
            << "examples/" << page << ".txt differs from the program's output";
    }
}

// One row of the table below. `expected` also becomes the test's name, so it must differ from row
// to row, while a page or an option may come back.
struct OptionVariant {
    const char* page;      // examples/<page>.htm
    const char* option;    // given after the page name
    const char* expected;  // examples/expected/<expected>.txt
    const char* second_option = nullptr;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionVariant. A row then prints as "links.htm /clean /url" and not as raw bytes.
void
PrintTo(const OptionVariant& v, std::ostream* os)
{
    *os << v.page << ".htm " << v.option;
    if (v.second_option != nullptr)
        *os << " " << v.second_option;
}

class ExampleVariants : public EndToEnd, public ::testing::WithParamInterface<OptionVariant> {};

// Runs one page with its one or two options, then compares the output, named after the page, with
// the text named after the variant: "table" with "/del=tab" writes table.txt, which must equal
// expected/table-tab.txt.
TEST_P(ExampleVariants, GiveTheCommittedText)
{
    const OptionVariant& v = GetParam();
    std::string page = std::string(v.page) + ".htm";
    write_input(page, read_example(page));

    std::vector<std::string> arguments = {page, v.option};
    if (v.second_option != nullptr)
        arguments.emplace_back(v.second_option);
    RunResult r = run(arguments);

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "working...\nCreated ascii file " + std::string(v.page) + ".txt\n");
    std::string expected = read_example(fs::path("expected") / (std::string(v.expected) + ".txt"));
    EXPECT_TRUE(read_file(std::string(v.page) + ".txt") == expected)
        << "examples/expected/" << v.expected << ".txt differs from the program's output";
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleVariants,
                         ::testing::Values(OptionVariant{"links", "/url", "links-url"},
                                           OptionVariant{"table", "/del=tab", "table-tab"},
                                           OptionVariant{"dosfile", "/len=72", "dosfile-len72"},
                                           OptionVariant{"table", "/clean", "table-clean"},
                                           OptionVariant{"entities", "/clean", "entities-clean"},
                                           OptionVariant{"listing", "/clean", "listing-clean"},
                                           OptionVariant{"links", "/clean", "links-clean-url", "/url"}),
                         [](const ::testing::TestParamInfo<OptionVariant>& info) {
                             std::string name = info.param.expected;
                             // A GoogleTest parameter name may hold only letters, digits and
                             // underscores, so "links-clean-url" becomes "links_clean_url".
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Each page on its own gives the same text as in the folder run: no page
// depends on the modes an earlier one leaves behind.
class ExamplePages : public EndToEnd, public ::testing::WithParamInterface<std::string> {};

// Makes the same comparison as the folder run, but each page gets a fresh folder and its own
// process.
TEST_P(ExamplePages, AloneGivesTheCommittedText)
{
    const std::string& page = GetParam();
    write_input(page + ".htm", read_example(page + ".htm"));

    RunResult r = run({page + ".htm"});

    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(read_file(page + ".txt") == read_example(page + ".txt"))
        << "examples/" << page << ".txt differs from the program's output";
}

// The page names serve as test names unchanged, so a new page's name must keep to letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Examples, ExamplePages, ::testing::ValuesIn(example_pages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace

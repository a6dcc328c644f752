// DOS names on the host: the wildcard matcher, the mapping of DOS paths to
// host paths, and the input and output names built from a file specification.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "fake_host.h"
#include "untag/dos_host.h"
#include "untag/driver.h"
#include "untag/platform.h"

namespace {

struct WildcardCase {
    const char* pattern;
    const char* name;
    bool matches;
};

const WildcardCase kWildcardCases[] = {
    // '*' any run, dots included
    {"*", "A.HTM", true},
    {"*.htm", "A.HTM", true},
    {"*.htm", "index.htm", true},
    {"*.htm", "a.b.htm", true},
    {"*.htm", "a.html", false},
    {"*.htm", "a.htm.bak", false},
    {"*.htm", "htm", false},
    {"a*.htm", "a.htm", true},
    {"a*.htm", "ba.htm", false},
    {"b*n*a", "banana", true},
    {"*an*a", "banana", true},
    {"*x", "banana", false},
    {"*a*", "xyz", false},
    // "*.*" and a trailing ".*" also match a name without a dot
    {"*.*", "README", true},
    {"*.*", "A.HTM", true},
    {"*.*", "a.b.c", true},
    {"readme.*", "README", true},
    {"readme.*", "README.", true},
    {"readme.*", "README.TXT", true},
    {"readme.*", "READMEX", false},
    {"a.*", "ab", false},
    // '?' exactly one character
    {"?", "a", true},
    {"?", "ab", false},
    {"a?c", "abc", true},
    {"a?c", "a.c", true},
    {"a?c", "ac", false},
    {"a?c", "abbc", false},
    {"??.htm", "ab.htm", true},
    {"??.htm", "a.htm", false},
    {"??.htm", "abc.htm", false},
    {"*?", "a", true},
    {"?*", "", false},
    // letters without regard to case, ASCII only
    {"INDEX.HTM", "index.htm", true},
    {"index.htm", "InDeX.HtM", true},
    {"index.htm", "index.htn", false},
    {"\xC4.htm", "\xE4.htm", false},
    {"\xE4.htm", "\xC4.htm", false},
    {"\xC4.htm", "\xC4.HTM", true},
    {"@", "`", false},
    {"[", "{", false},
    {"^", "~", false},
    {"_", "\x7f", false},
    // a pattern ending in '.' asks for a name without an extension
    {"*.", "README", true},
    {"*.", "readme.", true},
    {"*.", "a.htm", false},
    {"*.", "a.b.", false},
    {"*.", ".", true},
    {"read*.", "README", true},
    {"read*.", "readme.txt", false},
    {"read*.", "read", true},
    {"read?.", "reads", true},
    {"read?.", "read.", false},
    {"?.", "a", true},
    {"a.b.", "a.b", true},
    {"a.b.", "a.b.", true},
    {"a*.", "ab.c", false},
    // everything else exactly
    {"a.htm", "a.htm ", false},
    {"a b.htm", "a b.htm", true},
};

TEST(Wildcard, Table)
{
    for (const WildcardCase& c : kWildcardCases) {
        EXPECT_EQ(matches_wildcard(c.pattern, c.name), c.matches)
            << "pattern \"" << c.pattern << "\", name \"" << c.name << "\"";
    }
}

TEST(Wildcard, LongNamesAndManyStars)
{
    std::string name(300, 'a');
    EXPECT_TRUE(matches_wildcard("*a*a*a*a*a*a*a*a", name.c_str()));
    EXPECT_FALSE(matches_wildcard("*a*a*a*a*a*a*a*b", name.c_str()));
    name += ".htm";
    EXPECT_TRUE(matches_wildcard("a*a.HTM", name.c_str()));
}

struct MapCase {
    const char* dos_path;
    const char* host_path;
};

const MapCase kMapCases[] = {
    {"c:\\web", "/web"},
    {"c:web", "web"},
    {"C:\\Web\\A.HTM", "/Web/A.HTM"},
    {"z:\\", "/"},
    {"\\pages\\README", "/pages/README"},
    {"..\\web\\A.HTM", "../web/A.HTM"},
    {"web/a.htm", "web/a.htm"},
    {"web\\sub/a.htm", "web/sub/a.htm"},
    {"a.htm", "a.htm"},
    {"", ""},
    {"c:", ""},
    {"1:x", "1:x"},
    {"a:b:c", "b:c"},
};

TEST(HostPathText, Table)
{
    for (const MapCase& c : kMapCases)
        EXPECT_EQ(host_path_text(c.dos_path), c.host_path) << "DOS path \"" << c.dos_path << "\"";
}

// Folders are found as DOS finds them: the exact name first, else the one
// folder that differs only in case; the last component is left alone.
TEST(MapDosPath, FindsFoldersWithoutRegardToCase)
{
    char base[] = "/tmp/untag-case-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    const std::string top = base;
    for (const char* folder : {"/Web", "/Web/Sub", "/docs", "/DOCS", "/Both", "/both", "/BOTH2"})
        ASSERT_EQ(::mkdir((top + folder).c_str(), 0755), 0) << folder;
    // A file whose name differs only in case is never taken for a folder.
    ::close(::open((top + "/both2").c_str(), O_WRONLY | O_CREAT, 0644));

    const std::pair<std::string, std::string> cases[] = {
        {"/Web/Sub/a.htm", "/Web/Sub/a.htm"},
        {"/web/sub/a.htm", "/Web/Sub/a.htm"},
        {"\\WEB\\SUB\\A.HTM", "/Web/Sub/A.HTM"},
        {"/web/SUB", "/Web/SUB"},
        {"/WEB/../web/./sub/x", "/Web/../Web/./Sub/x"},
        {"/docs/a", "/docs/a"},
        {"/DOCS/a", "/DOCS/a"},
        {"/Docs/a", "/Docs/a"},
        {"/both/a", "/both/a"},
        {"/both2/a", "/BOTH2/a"},
        {"/none/a", "/none/a"},
        {"/none/web/a", "/none/web/a"},
    };
    for (const auto& [dos, host] : cases) {
        std::string path = top + dos;
        EXPECT_EQ(real_host().map_dos_path(path.c_str()), top + host) << dos;
    }
    std::string remove = "rm -rf '" + top + "'";
    EXPECT_EQ(std::system(remove.c_str()), 0);
}

struct DirectoryCase {
    const char* filespec;
    size_t length;
};

const DirectoryCase kDirectoryCases[] = {
    {"", 0},       {"*.htm", 0},     {"\\*.htm", 1},        {"/*.htm", 1},         {"c:*.htm", 2},
    {"c:", 2},     {"c:\\*.htm", 3}, {"c:\\web\\*.htm", 7}, {"web/*.htm", 4},      {"a\\b/c", 4},
    {"a/b\\c", 4}, {"..\\web\\", 7}, {"1:*.htm", 0},        {"web.old\\a.htm", 8},
};

TEST(DirectoryPart, Table)
{
    for (const DirectoryCase& c : kDirectoryCases)
        EXPECT_EQ(directory_part_length(c.filespec), c.length) << "filespec \"" << c.filespec << "\"";
}

struct OutputNameCase {
    const char* input_path;
    const char* output_name;
};

const OutputNameCase kOutputNameCases[] = {
    {"A.HTM", "A.txt"},
    {"README", "README.txt"},
    {"a.tar.gz", "a.tar.txt"},
    {"a.b.htm", "a.b.txt"},
    {"dist.news.html", "dist.news.txt"},
    {"a.", "a.txt"},
    {".htm", ".txt"},
    {"c:README", "c:README.txt"},
    {"c:a.b", "c:a.txt"},
    {"c:\\web.old\\A.HTM", "c:\\web.old\\A.txt"},
    {"web.old/sub.d\\a.b.c", "web.old/sub.d\\a.b.txt"},
    {"notes.txt", "notes.txt"},
};

TEST(OutputName, Table)
{
    for (const OutputNameCase& c : kOutputNameCases)
        EXPECT_EQ(derive_output_name(c.input_path), c.output_name) << "input \"" << c.input_path << "\"";
}

// A file specification, a match in its folder, and the names the run builds from
// them: the input path is the folder part plus the match, the output name
// the folder part plus the match up to its last '.' plus ".txt".
struct NameCase {
    const char* filespec;
    const char* entry;
    const char* input_path;
    const char* host_path;
    const char* output_name;
};

const NameCase kNameCases[] = {
    {"c:\\web\\*.htm", "A.HTM", "c:\\web\\A.HTM", "/web/A.HTM", "c:\\web\\A.txt"},
    {"*.htm", "INDEX.HTM", "INDEX.HTM", "INDEX.HTM", "INDEX.txt"},
    {"\\pages\\*.*", "README", "\\pages\\README", "/pages/README", "\\pages\\README.txt"},
    {"\\*.htm", "A.HTM", "\\A.HTM", "/A.HTM", "\\A.txt"},
    {"c:\\web.old\\*.htm", "A.HTM", "c:\\web.old\\A.HTM", "/web.old/A.HTM", "c:\\web.old\\A.txt"},
    {"..\\web\\*.htm", "A.HTM", "..\\web\\A.HTM", "../web/A.HTM", "..\\web\\A.txt"},
    {"web/*.htm", "A.HTM", "web/A.HTM", "web/A.HTM", "web/A.txt"},
    {"c:*.htm", "A.HTM", "c:A.HTM", "A.HTM", "c:A.txt"},
};

TEST(Names, SpecificationEntryInputAndOutput)
{
    for (const NameCase& c : kNameCases) {
        SCOPED_TRACE(std::string("filespec ") + c.filespec);
        size_t directory = directory_part_length(c.filespec);
        EXPECT_TRUE(matches_wildcard(c.filespec + directory, c.entry));
        std::string input_path = std::string(c.filespec, directory) + c.entry;
        EXPECT_EQ(input_path, c.input_path);
        EXPECT_EQ(host_path_text(input_path.c_str()), c.host_path);
        EXPECT_EQ(derive_output_name(input_path.c_str()), c.output_name);
    }
}

}  // namespace

// Fuzzes the wildcard matcher against a plain reference matcher, and the
// DOS path helpers against their invariants.
//
// Input: a pattern, a NUL, a name.  The pattern doubles as the path for the
// path helpers.  Every text sits in a heap block of exactly its size,
// terminator included.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "fuzz_targets.h"
#include "untag/driver.h"
#include "untag/platform.h"

namespace {

constexpr size_t kMaxMatchText = 64;

std::unique_ptr<char[]>
exact_copy(const std::string& text)
{
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

char
fold(char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
}

bool
is_separator(char ch)
{
    return ch == '\\' || ch == '/';
}

bool
has_drive(const std::string& path)
{
    char first = path.empty() ? 0 : path[0];
    return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) && path.size() > 1 && path[1] == ':';
}

// --- The reference matcher ---------------------------------------------------

// What is left of a pattern matches the end of a name when it is a run of
// '*', optionally followed by ".*" and more '*' (so "a.*" matches "a").
bool
matches_end(const std::string& pattern, size_t p)
{
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    if (p + 1 < pattern.size() && pattern[p] == '.' && pattern[p + 1] == '*') {
        p += 2;
        while (p < pattern.size() && pattern[p] == '*')
            ++p;
    }
    return p == pattern.size();
}

struct Matcher {
    const std::string& pattern;
    const std::string& name;
    bool dotless;                   // the wildcards never stand for a '.'
    std::vector<signed char> memo;  // -1 unknown, 0 no, 1 yes

    Matcher(const std::string& p, const std::string& n, bool no_dots)
        : pattern(p), name(n), dotless(no_dots), memo((p.size() + 1) * (n.size() + 1), -1)
    {
    }

    bool match(size_t p, size_t n)
    {
        signed char& known = memo[p * (name.size() + 1) + n];
        if (known < 0)
            known = decide(p, n) ? 1 : 0;
        return known == 1;
    }

    bool decide(size_t p, size_t n)
    {
        if (n == name.size())
            return matches_end(pattern, p);
        if (p == pattern.size())
            return false;
        bool wild_fits = !(dotless && name[n] == '.');
        if (pattern[p] == '*')
            return match(p + 1, n) || (wild_fits && match(p, n + 1));
        if ((pattern[p] == '?' && wild_fits) || fold(pattern[p]) == fold(name[n]))
            return match(p + 1, n + 1);
        return false;
    }
};

// A pattern ending in '.' matches, with wildcards that never stand for a
// '.', the name or the name without the one '.' that ends it.
bool
reference_match(const std::string& pattern, const std::string& name)
{
    if (pattern.empty() || pattern.back() != '.')
        return Matcher(pattern, name, false).match(0, 0);
    std::string stem = pattern.substr(0, pattern.size() - 1);
    if (Matcher(stem, name, true).match(0, 0))
        return true;
    if (name.empty() || name.back() != '.')
        return false;
    std::string bare = name.substr(0, name.size() - 1);
    return Matcher(stem, bare, true).match(0, 0);
}

void
check_matcher(const std::string& pattern, const std::string& name)
{
    auto p = exact_copy(pattern);
    auto n = exact_copy(name);
    if (matches_wildcard(p.get(), n.get()) != reference_match(pattern, name))
        fail("matches_wildcard disagrees with the reference matcher");
}

// --- The path helpers ------------------------------------------------------------

void
check_host_path_text(const std::string& path)
{
    auto copy = exact_copy(path);
    std::string host = host_path_text(copy.get());
    std::string rest = has_drive(path) ? path.substr(2) : path;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (host != rest)
        fail("host_path_text is not the path without its drive, with '/' for '\\'");
}

void
check_directory_part(const std::string& path)
{
    auto copy = exact_copy(path);
    size_t length = directory_part_length(copy.get());
    if (length > path.size())
        fail("directory_part_length past the end of the path");
    size_t last = path.find_last_of("\\/");
    if (last != std::string::npos) {
        if (length != last + 1)
            fail("the directory part does not end at the last separator");
    } else if (length != (has_drive(path) ? 2u : 0u)) {
        fail("the directory part of a path without separators is not its drive");
    }

    std::string output = derive_output_name(copy.get());
    std::string name = path.substr(length);
    std::string expected = path.substr(0, length) + name.substr(0, name.rfind('.')) + ".txt";
    if (output != expected)
        fail("derive_output_name is not the directory part, the name up to its last '.' and .txt");
    if (output.size() < 4 || output.compare(output.size() - 4, 4, ".txt") != 0)
        fail("the output name does not end in .txt");
    if (std::any_of(output.begin() + static_cast<long>(length), output.end() - 4, is_separator))
        fail("the stem of the output name holds a separator");
    if (name.find('.') != std::string::npos &&
        output.compare(length, output.size() - length - 4, name, 0, name.rfind('.')) != 0)
        fail("the stem of the output name is not the name up to its last '.'");
}

}  // namespace

int
fuzz_paths_input(const uint8_t* data, size_t size)
{
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t split = all.find('\0');
    std::string first = all.substr(0, split);
    std::string second = split == std::string::npos ? std::string() : all.substr(split + 1);
    second = second.substr(0, second.find('\0'));

    check_matcher(first.substr(0, kMaxMatchText), second.substr(0, kMaxMatchText));
    check_host_path_text(first);
    check_directory_part(first);
    return 0;
}

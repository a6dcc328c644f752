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
    return ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) && path.size() > 1 &&
           path[1] == ':';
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
    std::vector<signed char> memo;  // -1 unknown, 0 no, 1 yes

    Matcher(const std::string& p, const std::string& n)
        : pattern(p), name(n), memo((p.size() + 1) * (n.size() + 1), -1)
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
        if (pattern[p] == '*')
            return match(p + 1, n) || match(p, n + 1);
        if (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))
            return match(p + 1, n + 1);
        return false;
    }
};

void
check_matcher(const std::string& pattern, const std::string& name)
{
    auto p = exact_copy(pattern);
    auto n = exact_copy(name);
    Matcher reference(pattern, name);
    if (matches_wildcard(p.get(), n.get()) != reference.match(0, 0))
        fail("matches_wildcard disagrees with the reference matcher");
}

// --- The path helpers ------------------------------------------------------------

void
check_map_dos_path(const std::string& path)
{
    auto copy = exact_copy(path);
    std::string host = map_dos_path(copy.get());
    std::string rest = has_drive(path) ? path.substr(2) : path;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    if (host != rest)
        fail("map_dos_path is not the path without its drive, with '/' for '\\'");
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
    std::string expected = path.substr(0, length) + name.substr(0, name.find('.')) + ".txt";
    if (output != expected)
        fail("derive_output_name is not the directory part, the name up to its first '.' and .txt");
    if (output.size() < 4 || output.compare(output.size() - 4, 4, ".txt") != 0)
        fail("the output name does not end in .txt");
    if (std::any_of(output.begin() + static_cast<long>(length), output.end() - 4,
                    [](char ch) { return ch == '.' || is_separator(ch); }))
        fail("the stem of the output name holds a '.' or a separator");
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
    check_map_dos_path(first);
    check_directory_part(first);
    return 0;
}

#ifndef UNTAG_FUZZ_REPLAY
extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
    keep_property_stream();
    return 0;
}

extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzz_paths_input(data, size);
}
#endif

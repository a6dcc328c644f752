// The DOS rules that every host shares: wildcard matching and paths.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "untag/ascii.h"
#include "untag/platform.h"

namespace {

// `dotless`: the wildcards never stand for a '.', as when the pattern asks
// for a name without an extension.
bool
match_from(const unsigned char* pattern, const unsigned char* name, bool dotless)
{
    // Iterative matcher with one backtrack point for the last '*': linear
    // enough for names, and no recursion depth to worry about.
    const unsigned char* star = nullptr;
    const unsigned char* star_name = nullptr;
    while (*name != 0) {
        if (*pattern == '*') {
            star = pattern++;
            star_name = name;
        } else if ((*pattern == '?' && !(dotless && *name == '.')) ||
                   (*pattern != 0 && lower_ascii(*pattern) == lower_ascii(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr && !(dotless && *star_name == '.')) {
            pattern = star + 1;
            name = ++star_name;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    // A trailing ".*" also matches a name that has no more characters, as
    // in DOS, where "*.*" matches "README".
    if (pattern[0] == '.' && pattern[1] == '*') {
        pattern += 2;
        while (*pattern == '*')
            ++pattern;
    }
    return *pattern == 0;
}

}  // namespace

bool
matches_wildcard(const char* pattern, const char* name)
{
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const auto* n = reinterpret_cast<const unsigned char*>(name);
    size_t length = std::strlen(pattern);
    if (length == 0 || pattern[length - 1] != '.')
        return match_from(p, n, false);
    // A pattern ending in '.' asks for an empty extension, as DOS reads it:
    // "*." and "read*." match the names without a '.', and a name ending
    // in '.', never "a.htm".  The final '.' stands for the end of the name
    // or for a '.' that ends it.
    std::string stem(pattern, length - 1);
    const auto* s = reinterpret_cast<const unsigned char*>(stem.c_str());
    if (match_from(s, n, true))
        return true;
    size_t name_length = std::strlen(name);
    if (name_length == 0 || name[name_length - 1] != '.')
        return false;
    std::string bare(name, name_length - 1);
    return match_from(s, reinterpret_cast<const unsigned char*>(bare.c_str()), true);
}

bool
has_drive(const char* path)
{
    unsigned char first = static_cast<unsigned char>(path[0]);
    bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    return letter && path[1] == ':';
}

size_t
directory_part_length(const char* filespec)
{
    const char* back = std::strrchr(filespec, '\\');
    const char* slash = std::strrchr(filespec, '/');
    const char* last = back > slash ? back : slash;
    if (last != nullptr)
        return static_cast<size_t>(last - filespec) + 1;
    return has_drive(filespec) ? 2 : 0;
}

std::string
host_path_text(const char* dos_path)
{
    const char* rest = has_drive(dos_path) ? dos_path + 2 : dos_path;
    std::string host = rest;
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

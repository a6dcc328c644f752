// Wildcard matching of DOS names; shared by every host.
#include "untag/platform.h"

namespace {

inline unsigned char
fold_ascii(unsigned char ch)
{
    return (ch >= 'A' && ch <= 'Z') ? static_cast<unsigned char>(ch - 'A' + 'a') : ch;
}

bool
match_from(const unsigned char* pattern, const unsigned char* name)
{
    // Iterative matcher with one backtrack point for the last '*': linear
    // enough for names, and no recursion depth to worry about.
    const unsigned char* star = nullptr;
    const unsigned char* star_name = nullptr;
    while (*name != 0) {
        if (*pattern == '*') {
            star = pattern++;
            star_name = name;
        } else if (*pattern == '?' || (*pattern != 0 && fold_ascii(*pattern) == fold_ascii(*name))) {
            ++pattern;
            ++name;
        } else if (star != nullptr) {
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
    return match_from(reinterpret_cast<const unsigned char*>(pattern),
                      reinterpret_cast<const unsigned char*>(name));
}

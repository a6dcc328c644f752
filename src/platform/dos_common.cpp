// The DOS rules that every host shares: wildcard matching, paths, DOS
// stamps, the ctime() layout.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "dos_common.h"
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

void
pack_local_stamp(const std::tm* local, long long seconds_since_epoch, uint16_t& date, uint16_t& time)
{
    if (local == nullptr ? seconds_since_epoch < 0 : local->tm_year + 1900 < 1980) {
        date = (1 << 5) | 1;  // 1980-01-01
        time = 0;
        return;
    }
    if (local == nullptr || local->tm_year + 1900 > 2107) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = static_cast<uint16_t>(((local->tm_year + 1900 - 1980) << 9) | ((local->tm_mon + 1) << 5) |
                                 local->tm_mday);
    int second = std::min(local->tm_sec, 59);  // a leap second
    time = static_cast<uint16_t>((local->tm_hour << 11) | (local->tm_min << 5) | (second / 2));
}

void
format_ctime(const std::tm& local, char text[26])
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto two_digits = [](char* at, int value) {
        at[0] = static_cast<char>('0' + value / 10 % 10);
        at[1] = static_cast<char>('0' + value % 10);
    };
    std::memcpy(text, kDays[local.tm_wday % 7], 3);
    text[3] = ' ';
    std::memcpy(text + 4, kMonths[local.tm_mon % 12], 3);
    text[7] = ' ';
    two_digits(text + 8, local.tm_mday);
    if (text[8] == '0')
        text[8] = ' ';
    text[10] = ' ';
    two_digits(text + 11, local.tm_hour);
    text[13] = ':';
    two_digits(text + 14, local.tm_min);
    text[16] = ':';
    two_digits(text + 17, std::min(local.tm_sec, 59));
    text[19] = ' ';
    int year = local.tm_year + 1900;
    two_digits(text + 20, year / 100);
    two_digits(text + 22, year);
    text[24] = '\n';
    text[25] = 0;
}


// The DOS services on a POSIX host.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

#include "untag/platform.h"

namespace {

bool
has_drive(const char* path)
{
    unsigned char first = static_cast<unsigned char>(path[0]);
    bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z');
    return letter && path[1] == ':';
}

// Splits a host path into its folder ("." when none) and its last component.
void
split_host_path(const std::string& host, std::string& folder, std::string& last)
{
    size_t slash = host.rfind('/');
    if (slash == std::string::npos) {
        folder = ".";
        last = host;
    } else {
        folder = slash == 0 ? "/" : host.substr(0, slash);
        last = host.substr(slash + 1);
    }
}

bool
is_ordinary_file(const std::string& path, struct stat& info)
{
    // stat() follows a link, so a link to a regular file counts.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A host name that holds a backslash, or begins like a drive, would name
// another file once written into a DOS path; such names never match.
bool
can_be_dos_name(const char* name)
{
    return std::strchr(name, '\\') == nullptr && !has_drive(name);
}

void
take_entry(SearchRecord& record)
{
    const SearchEntry& entry = record.matches[record.position++];
    record.name = entry.name;
    record.date = entry.date;
    record.time = entry.time;
}

}  // namespace

std::string
map_dos_path(const char* dos_path)
{
    const char* rest = has_drive(dos_path) ? dos_path + 2 : dos_path;
    std::string host = rest;
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

bool
same_host_file(const char* dos_path_a, const char* dos_path_b)
{
    struct stat a;
    struct stat b;
    if (::stat(map_dos_path(dos_path_a).c_str(), &a) != 0)
        return false;
    if (::stat(map_dos_path(dos_path_b).c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void
pack_dos_stamp(long long seconds_since_epoch, uint16_t& date, uint16_t& time)
{
    std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
    std::tm local{};
    // A time too far off for localtime_r is before 1980 or after 2107 by its sign.
    bool converted = ::localtime_r(&t, &local) != nullptr;
    if (converted ? local.tm_year + 1900 < 1980 : seconds_since_epoch < 0) {
        date = (1 << 5) | 1;  // 1980-01-01
        time = 0;
        return;
    }
    if (!converted || local.tm_year + 1900 > 2107) {
        date = static_cast<uint16_t>((127 << 9) | (12 << 5) | 31);
        time = static_cast<uint16_t>((23 << 11) | (59 << 5) | 29);
        return;
    }
    date = static_cast<uint16_t>(((local.tm_year + 1900 - 1980) << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
    int second = std::min(local.tm_sec, 59);  // a leap second
    time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (second / 2));
}

bool
find_first(const char* dos_spec, int attribute_mask, SearchRecord& record)
{
    (void)attribute_mask;  // only ordinary files are ever asked for
    record = SearchRecord{};
    std::string host = map_dos_path(dos_spec);
    // A blank ends a name in DOS: blanks at the end do not count.
    while (!host.empty() && host.back() == ' ')
        host.pop_back();
    std::string folder;
    std::string pattern;
    split_host_path(host, folder, pattern);
    if (pattern.empty())
        return false;

    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return false;
    std::string prefix = folder == "/" ? "/" : folder + "/";
    while (struct dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (name[0] == '.' || !can_be_dos_name(name) || !matches_wildcard(pattern.c_str(), name))
            continue;
        struct stat info;
        if (!is_ordinary_file(prefix + name, info))
            continue;
        SearchEntry match;
        match.name = name;
        pack_dos_stamp(static_cast<long long>(info.st_mtime), match.date, match.time);
        record.matches.push_back(std::move(match));
    }
    ::closedir(dir);
    std::sort(record.matches.begin(), record.matches.end(),
              [](const SearchEntry& a, const SearchEntry& b) { return a.name < b.name; });
    if (record.matches.empty())
        return false;
    take_entry(record);
    return true;
}

bool
find_next(SearchRecord& record)
{
    if (record.position >= record.matches.size())
        return false;
    take_entry(record);
    return true;
}

void
console_write(const char* text)
{
    std::fputs(text, stdout);
}

void
console_write_char(char ch)
{
    std::fputc(ch, stdout);
}

void
console_flush()
{
    std::fflush(stdout);
}

void
console_read_line(char* line, size_t size)
{
    console_flush();
    line[0] = 0;
    if (size < 2 || std::fgets(line, static_cast<int>(size), stdin) == nullptr) {
        line[0] = 0;
        return;
    }
    // The line end is LF, or CR LF as a DOS console or file sends it.
    size_t length = std::strlen(line);
    if (length != 0 && line[length - 1] == '\n') {
        line[--length] = 0;
        if (length != 0 && line[length - 1] == '\r')
            line[--length] = 0;
    }
}

void
console_error(const char* text)
{
    console_flush();
    std::fputs(text, stderr);
    std::fflush(stderr);
}

void
local_time_text(char text[26])
{
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The precise clock: time() may read a coarse clock that lags the
    // stamps the file system gives, so a file written just before the run
    // could look newer than the run.
    struct timespec precise {};
    ::clock_gettime(CLOCK_REALTIME, &precise);
    std::time_t now = precise.tv_sec;
    std::tm local{};
    ::localtime_r(&now, &local);
    // The ctime() layout, written out so the host locale never enters it.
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

// The DOS services on a POSIX host.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host.h"
#include "untag/ascii.h"

namespace {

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

// O_NONBLOCK serves the open only: reads and writes wait as usual.  It is
// the only flag of the opens here that F_SETFL changes, so no F_GETFL.
bool
clear_nonblocking(int fd)
{
    return ::fcntl(fd, F_SETFL, 0) != -1;
}

// Closes an output file that is not to be written.
OutputOpening
give_back(int& fd, OutputOpening found)
{
    ::close(fd);
    fd = -1;
    return found;
}

// A host name that holds a backslash, or begins like a drive, would name
// another file once written into a DOS path; such names never match.
bool
can_be_dos_name(const char* name)
{
    return std::strchr(name, '\\') == nullptr && !has_drive(name);
}

bool
is_folder(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool
same_letters(const char* a, const char* b)
{
    for (; *a != 0 && *b != 0; ++a, ++b) {
        if (lower_ascii(*a) != lower_ascii(*b))
            return false;
    }
    return *a == *b;
}

// The one folder in `parent` whose name is `name` but for the case of its
// letters; false when there is none, or more than one.
bool
find_folder_any_case(const std::string& parent, const std::string& name, std::string& found)
{
    DIR* dir = ::opendir(parent.empty() ? "." : parent.c_str());
    if (dir == nullptr)
        return false;
    size_t count = 0;
    while (struct dirent* entry = ::readdir(dir)) {
        if (same_letters(entry->d_name, name.c_str()) && is_folder(parent + entry->d_name)) {
            found = entry->d_name;
            ++count;
        }
    }
    ::closedir(dir);
    return count == 1;
}

// Finds each folder of the host path `folder` as DOS finds it: a folder of
// exactly that name first, else the one whose name differs only in the
// case of its letters.  False when a folder is missing or ambiguous.
bool
find_folders_any_case(const std::string& folder, std::string& found)
{
    found.clear();
    size_t start = 0;
    while (start <= folder.size()) {
        size_t end = folder.find('/', start);
        if (end == std::string::npos)
            end = folder.size();
        std::string name = folder.substr(start, end - start);
        std::string exact = found + name;
        if (name.empty() || name == "." || name == ".." || is_folder(exact)) {
            found = exact;
        } else {
            std::string other;
            if (!find_folder_any_case(found, name, other))
                return false;
            found += other;
        }
        if (end == folder.size())
            break;
        found += '/';
        start = end + 1;
    }
    return true;
}

}  // namespace

std::string
host_path_text(const char* dos_path)
{
    const char* rest = has_drive(dos_path) ? dos_path + 2 : dos_path;
    std::string host = rest;
    std::replace(host.begin(), host.end(), '\\', '/');
    return host;
}

std::string
map_dos_path(const char* dos_path)
{
    std::string host = host_path_text(dos_path);
    size_t slash = host.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return host;
    // Every path of a run lies in the folder of its file specification: the
    // folder found for it is kept, so each file costs no lookup (the tool
    // never changes its current folder).
    static std::string last_folder;
    static std::string last_found;
    std::string folder = host.substr(0, slash);
    if (folder != last_folder) {
        std::string found;
        if (is_folder(folder) || !find_folders_any_case(folder, found))
            found = folder;
        last_folder = folder;
        last_found = found;
    }
    return last_found + host.substr(slash);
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

int
open_regular_file(const char* dos_path)
{
    int fd = ::open(map_dos_path(dos_path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !clear_nonblocking(fd)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

OutputOpening
open_output_file(const char* dos_path, int& fd, FileIdentity& identity)
{
    // The umask applies to a new file.
    constexpr mode_t kNewFileMode = 0666;
    fd = ::open(map_dos_path(dos_path).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY,
                kNewFileMode);
    if (fd < 0) {
        // ELOOP: the name is a symbolic link; ENXIO: a FIFO that no one
        // reads, or a socket.
        return errno == ELOOP || errno == ENXIO ? OutputOpening::kLinkOrSpecial : OutputOpening::kFailed;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !clear_nonblocking(fd))
        return give_back(fd, OutputOpening::kFailed);
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1)
        return give_back(fd, OutputOpening::kLinkOrSpecial);
    identity.device = static_cast<uint64_t>(info.st_dev);
    identity.index = static_cast<uint64_t>(info.st_ino);
    return OutputOpening::kOpened;
}

bool
truncate_open_file(int fd)
{
    return ::ftruncate(fd, 0) == 0;
}

const char kNullDevice[] = "/dev/null";

bool
open_closed_standard_streams()
{
    // In turn, so that the lowest free descriptor is the one to fill.
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        int null = ::open(kNullDevice, fd == 0 ? O_RDONLY : O_WRONLY);
        if (null < 0)
            return false;
        if (null != fd) {
            bool placed = ::dup2(null, fd) == fd;
            ::close(null);
            if (!placed)
                return false;
        }
    }
    return true;
}

void
pack_dos_stamp(long long seconds_since_epoch, uint16_t& date, uint16_t& time)
{
    std::time_t t = static_cast<std::time_t>(seconds_since_epoch);
    std::tm local{};
    bool converted = ::localtime_r(&t, &local) != nullptr;
    pack_local_stamp(converted ? &local : nullptr, seconds_since_epoch, date, time);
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
        match.written = static_cast<long long>(info.st_mtime);
        pack_dos_stamp(match.written, match.date, match.time);
        record.matches.push_back(std::move(match));
    }
    ::closedir(dir);
    return finish_first_search(record);
}

long long
clock_seconds()
{
    // time() may read a coarse clock that lags the stamps the file system
    // gives, so a file written just before the run could look newer than
    // the run.
    struct timespec precise {};
    ::clock_gettime(CLOCK_REALTIME, &precise);
    return static_cast<long long>(precise.tv_sec);
}

void
local_time_text(long long seconds, char text[26])
{
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    ::localtime_r(&t, &local);
    format_ctime(local, text);
}

// The DOS services on a Windows host, through the C runtime and Win32.
//
// Paths go to the C runtime as they are: Windows reads backslashes, drive
// letters and case-insensitive names natively.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <stdlib.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "host.h"

// The program expands the wildcards of a file specification itself: the
// runtime must hand the arguments over as they were typed.
extern "C" int _dowildcard;
int _dowildcard = 0;

namespace {

// The console carries the same bytes as on every other host: no CR is
// added before an LF on output, and none is taken away on input.
struct BinaryConsole {
    BinaryConsole()
    {
        _setmode(_fileno(stdin), _O_BINARY);
        _setmode(_fileno(stdout), _O_BINARY);
        _setmode(_fileno(stderr), _O_BINARY);
    }
};
const BinaryConsole binary_console;

// Length of the folder part of a path: up to and including its last '\' or
// '/', or its drive "X:".
size_t
folder_part_length(const std::string& path)
{
    size_t separator = path.find_last_of("\\/");
    if (separator != std::string::npos)
        return separator + 1;
    return has_drive(path.c_str()) ? 2 : 0;
}

bool
is_ordinary_file(const WIN32_FIND_DATAA& found)
{
    DWORD excluded = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    return (found.dwFileAttributes & excluded) == 0;
}

// Seconds since 1970 of a file time (100 ns ticks since 1601).
long long
seconds_since_epoch(const FILETIME& stamp)
{
    constexpr long long kTicksPerSecond = 10000000;
    constexpr long long kEpochInTicks = 116444736000000000;  // 1970-01-01 counted from 1601
    ULARGE_INTEGER ticks;
    ticks.LowPart = stamp.dwLowDateTime;
    ticks.HighPart = stamp.dwHighDateTime;
    return (static_cast<long long>(ticks.QuadPart) - kEpochInTicks) / kTicksPerSecond;
}

// The identity of an existing file: its volume and its index on it.
bool
file_identity(const char* path, BY_HANDLE_FILE_INFORMATION& info, bool& exists)
{
    HANDLE file = ::CreateFileA(path, FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    exists = file != INVALID_HANDLE_VALUE;
    if (!exists)
        return false;
    bool known = ::GetFileInformationByHandle(file, &info) != 0;
    ::CloseHandle(file);
    return known && (info.nFileIndexHigh != 0 || info.nFileIndexLow != 0);
}

// Closes an output file that is not to be written.
OutputOpening
give_back(HANDLE file, OutputOpening found)
{
    ::CloseHandle(file);
    return found;
}

// The identity of an open file.  Where the file system gives no index, its
// full path, letter case not counted, stands in for it (hashed, and marked
// apart from every volume serial number).
FileIdentity
identity_of(const BY_HANDLE_FILE_INFORMATION& info, const char* path)
{
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    char full[MAX_PATH];
    if (identity.index != 0 || _fullpath(full, path, sizeof full) == nullptr)
        return identity;
    constexpr uint64_t kFnvOffset = 14695981039346656037ull;
    constexpr uint64_t kFnvPrime = 1099511628211ull;
    identity.device |= uint64_t{1} << 32;
    identity.index = kFnvOffset;
    for (const char* p = full; *p != 0; ++p) {
        unsigned char ch = static_cast<unsigned char>(*p);
        if (ch >= 'a' && ch <= 'z')
            ch = static_cast<unsigned char>(ch - 'a' + 'A');
        identity.index = (identity.index ^ ch) * kFnvPrime;
    }
    return identity;
}

// Where the file system gives no identity: the full paths, letter case not
// counted.
bool
same_full_path(const char* path_a, const char* path_b)
{
    char full_a[MAX_PATH];
    char full_b[MAX_PATH];
    if (_fullpath(full_a, path_a, sizeof full_a) == nullptr)
        return false;
    if (_fullpath(full_b, path_b, sizeof full_b) == nullptr)
        return false;
    return _stricmp(full_a, full_b) == 0;
}

}  // namespace

std::string
host_path_text(const char* dos_path)
{
    return dos_path;
}

// Windows finds names without regard to case itself.
std::string
map_dos_path(const char* dos_path)
{
    return dos_path;
}

bool
same_host_file(const char* dos_path_a, const char* dos_path_b)
{
    BY_HANDLE_FILE_INFORMATION a;
    BY_HANDLE_FILE_INFORMATION b;
    bool a_exists = false;
    bool b_exists = false;
    bool a_known = file_identity(dos_path_a, a, a_exists);
    bool b_known = file_identity(dos_path_b, b, b_exists);
    if (!a_exists || !b_exists)
        return false;
    if (!a_known || !b_known)
        return same_full_path(dos_path_a, dos_path_b);
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

int
open_regular_file(const char* dos_path)
{
    int fd = ::_open(dos_path, _O_RDONLY | _O_BINARY);
    if (fd < 0)
        return -1;
    HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    BY_HANDLE_FILE_INFORMATION info;
    bool regular = ::GetFileType(file) == FILE_TYPE_DISK && ::GetFileInformationByHandle(file, &info) != 0 &&
                   (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (!regular) {
        ::_close(fd);
        return -1;
    }
    return fd;
}

OutputOpening
open_output_file(const char* dos_path, int& fd, FileIdentity& identity)
{
    fd = -1;
    // The link itself, not what it points to, is opened: a reparse point
    // never carries the text elsewhere.
    HANDLE file = ::CreateFileA(dos_path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return OutputOpening::kFailed;
    if (::GetFileType(file) != FILE_TYPE_DISK)
        return give_back(file, OutputOpening::kLinkOrSpecial);
    BY_HANDLE_FILE_INFORMATION info;
    if (::GetFileInformationByHandle(file, &info) == 0 || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return give_back(file, OutputOpening::kFailed);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 || info.nNumberOfLinks != 1)
        return give_back(file, OutputOpening::kLinkOrSpecial);
    fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
    if (fd < 0)
        return give_back(file, OutputOpening::kFailed);
    identity = identity_of(info, dos_path);
    return OutputOpening::kOpened;
}

bool
truncate_open_file(int fd)
{
    // The file was just opened: its position is 0.
    return ::SetEndOfFile(reinterpret_cast<HANDLE>(::_get_osfhandle(fd))) != 0;
}

const char kNullDevice[] = "NUL";

bool
open_closed_standard_streams()
{
    static constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    // In turn, so that the lowest free descriptor is the one to fill.
    for (int fd = 0; fd <= 2; ++fd) {
        HANDLE standard = ::GetStdHandle(kStandardHandles[fd]);
        if (standard != nullptr && standard != INVALID_HANDLE_VALUE)
            continue;
        int null = ::_open(kNullDevice, fd == 0 ? _O_RDONLY : _O_WRONLY);
        if (null < 0)
            return false;
        if (null != fd) {
            bool placed = ::_dup2(null, fd) == 0;
            ::_close(null);
            if (!placed)
                return false;
        }
        ::SetStdHandle(kStandardHandles[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    }
    return true;
}

void
pack_dos_stamp(long long seconds_since_epoch, uint16_t& date, uint16_t& time)
{
    __time64_t t = static_cast<__time64_t>(seconds_since_epoch);
    std::tm local{};
    // The runtime refuses times before 1970 and after 3000; those lie
    // outside the DOS range on the same side.
    bool converted = _localtime64_s(&local, &t) == 0;
    pack_local_stamp(converted ? &local : nullptr, seconds_since_epoch, date, time);
}

bool
find_first(const char* dos_spec, int attribute_mask, SearchRecord& record)
{
    (void)attribute_mask;  // only ordinary files are ever asked for
    record = SearchRecord{};
    std::string filespec = dos_spec;
    // A blank ends a name in DOS: blanks at the end do not count.
    while (!filespec.empty() && filespec.back() == ' ')
        filespec.pop_back();
    size_t folder_length = folder_part_length(filespec);
    std::string pattern = filespec.substr(folder_length);
    if (pattern.empty())
        return false;

    // The folder is read whole and matched with the tool's own wildcard
    // rules, so that a pattern selects the same names on every host (the
    // system's matcher would also match the generated short names).  The
    // Win32 search, not the C runtime's _findfirst: it hands over the whole
    // file time, where some runtimes (wine's) keep 32-bit seconds and lose
    // the stamps after 2106.
    std::string every_name = filespec.substr(0, folder_length) + "*";
    WIN32_FIND_DATAA found;
    HANDLE search = ::FindFirstFileA(every_name.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    do {
        if (!is_ordinary_file(found) || !matches_wildcard(pattern.c_str(), found.cFileName))
            continue;
        SearchEntry match;
        match.name = found.cFileName;
        match.written = seconds_since_epoch(found.ftLastWriteTime);
        pack_dos_stamp(match.written, match.date, match.time);
        record.matches.push_back(std::move(match));
    } while (::FindNextFileA(search, &found) != 0);
    ::FindClose(search);
    return finish_first_search(record);
}

long long
clock_seconds()
{
    FILETIME now;
    ::GetSystemTimePreciseAsFileTime(&now);
    return seconds_since_epoch(now);
}

void
local_time_text(long long seconds, char text[26])
{
    __time64_t t = static_cast<__time64_t>(seconds);
    std::tm local{};
    _localtime64_s(&local, &t);
    format_ctime(local, text);
}

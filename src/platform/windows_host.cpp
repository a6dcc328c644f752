// The DOS host on Windows, through the C runtime and Win32.
//
// Paths go to the system as they are, in their wide form: Windows reads
// backslashes, drive letters and case-insensitive names natively, and a
// path past MAX_PATH goes in the long-path form (windows_paths.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <stdlib.h>

#include "real_host.h"
#include "untag/dos_host.h"
#include "windows_paths.h"
#include "windows_replace.h"  // <windows.h>, lean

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

bool
is_ordinary_file(const WIN32_FIND_DATAW& found)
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

// The identity of an open file.  Where the file system gives no index, its
// full path, letter case not counted, stands in for it (hashed, and marked
// apart from every volume serial number).
FileIdentity
identity_of(const BY_HANDLE_FILE_INFORMATION& info, const char* path)
{
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    if (identity.index != 0)
        return identity;
    std::wstring full = full_wide_path(path);
    if (full.empty())
        return identity;
    constexpr uint64_t kFnvOffset = 14695981039346656037ull;
    constexpr uint64_t kFnvPrime = 1099511628211ull;
    identity.device |= uint64_t{1} << 32;
    identity.index = kFnvOffset;
    for (wchar_t ch : full) {
        if (ch >= L'a' && ch <= L'z')
            ch = static_cast<wchar_t>(ch - L'a' + L'A');
        identity.index = (identity.index ^ static_cast<uint64_t>(ch)) * kFnvPrime;
    }
    return identity;
}

FileKind
kind_of(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info)
{
    // A reparse point is a link: opened as itself, it is no file of its own.
    if (::GetFileType(file) != FILE_TYPE_DISK || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return FileKind::other;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::folder : FileKind::regular;
}

// The part of a path before a folder can be made in it: the root (""), a
// drive ("C:"), a server or a share ("\\\\server", "\\\\server\\share").
bool
names_a_root(const std::string& folder)
{
    if (folder.empty() || (folder.size() == 2 && folder[1] == ':'))
        return true;
    if (folder.size() < 2 || folder[0] != '\\' || folder[1] != '\\')
        return false;
    size_t separator = folder.find_first_of("\\/", 2);
    return separator == std::string::npos || folder.find_first_of("\\/", separator + 1) == std::string::npos;
}

constexpr DWORD kStandardHandles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};

// The runtime reads and writes an unsigned int of bytes at a time.
constexpr unsigned int kMostPerCall = 0x40000000u;

struct WindowsHost final : RealHost {
    // The paths of the open files, for identity_of.
    std::map<HostFile, std::string> open_paths;

    static void note_windows_error() { note_error(error_of_windows(::GetLastError())); }

    // A C runtime descriptor for a handle; kNoFile, the handle closed, on
    // failure.
    static HostFile descriptor_of(HANDLE handle)
    {
        HostFile file = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
        if (file >= 0)
            return file;
        note_errno();
        ::CloseHandle(handle);
        return kNoFile;
    }

    static void take_target(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info, const std::string& path,
                            OutputTarget& target)
    {
        target.exists = true;
        target.kind = kind_of(handle, info);
        target.links = info.nNumberOfLinks;
        target.identity = identity_of(info, path.c_str());
        target.writable = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
        if (!target.writable)
            note_error({ErrorKind::permission_denied, static_cast<int>(ERROR_ACCESS_DENIED)});
    }

    // Windows finds names without regard to case itself.
    std::string map_dos_path(const char* dos_path) override { return dos_path; }

    bool list_folder(const std::string& folder, const char* pattern, std::vector<SearchEntry>& entries) override
    {
        // The folder is read whole and matched with the tool's own wildcard
        // rules, so that a pattern selects the same names on every host (the
        // system's matcher would also match the generated short names).  The
        // Win32 search, not the C runtime's _findfirst: it hands over the
        // whole file time, where some runtimes (wine's) keep 32-bit seconds
        // and lose the stamps after 2106.
        std::wstring every_name = wide_path(folder + "*");
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW(every_name.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            note_windows_error();
            return false;
        }
        do {
            std::string name = narrow_name(found.cFileName);
            if (is_ordinary_file(found) && search_takes_name(pattern, name.c_str())) {
                SearchEntry& entry = entries.emplace_back();
                entry.name = name;
                entry.written = seconds_since_epoch(found.ftLastWriteTime);
            }
        } while (::FindNextFileW(search, &found) != 0);
        ::FindClose(search);
        return true;
    }

    bool path_identity(const std::string& path, FileIdentity& identity) override
    {
        HANDLE file = ::CreateFileW(wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            note_windows_error();
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info;
        bool known = ::GetFileInformationByHandle(file, &info) != 0;
        ::CloseHandle(file);
        if (known)
            identity = identity_of(info, path.c_str());
        return known;
    }

    bool is_folder(const std::string& path) override
    {
        DWORD attributes = ::GetFileAttributesW(wide_path(path).c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    bool make_folders(const std::string& path) override
    {
        for (size_t end = path.find_first_of("\\/");; end = path.find_first_of("\\/", end + 1)) {
            std::string folder = path.substr(0, end);
            if (!names_a_root(folder) && !is_folder(folder) &&
                ::CreateDirectoryW(wide_path(folder).c_str(), nullptr) == 0 &&
                ::GetLastError() != ERROR_ALREADY_EXISTS) {
                note_windows_error();
                return false;
            }
            if (end == std::string::npos)
                break;
        }
        if (is_folder(path))
            return true;
        note_error({ErrorKind::not_a_folder, static_cast<int>(ERROR_DIRECTORY)});
        return false;
    }

    std::string join_path(const std::string& folder, const std::string& name) override
    {
        char last = folder.empty() ? '\0' : folder.back();
        bool ends_in_separator = last == '\\' || last == '/' || last == ':';
        return ends_in_separator ? folder + name : folder + '\\' + name;
    }

    HostFile open_input(const std::string& path) override
    {
        HostFile file = ::_wopen(wide_path(path).c_str(), _O_RDONLY | _O_BINARY);
        if (file >= 0)
            open_paths[file] = path;
        else
            note_errno();
        return file < 0 ? kNoFile : file;
    }

    OutputOpening open_output(const std::string& path, HostFile& file) override
    {
        file = kNoFile;
        // The link itself, not what it points to, is opened: a reparse point
        // never carries the text elsewhere.
        HANDLE handle = ::CreateFileW(wide_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                      nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            note_windows_error();
            return OutputOpening::kFailed;
        }
        file = descriptor_of(handle);
        if (file == kNoFile)
            return OutputOpening::kFailed;
        open_paths[file] = path;
        return OutputOpening::kOpened;
    }

    bool file_facts(HostFile file, OpenFileFacts& facts) override
    {
        HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(file));
        BY_HANDLE_FILE_INFORMATION info;
        if (::GetFileInformationByHandle(handle, &info) == 0) {
            note_windows_error();
            // Not a file on a disk (a device, a pipe): no facts but its kind.
            facts.kind = FileKind::other;
            facts.links = 0;
            return ::GetFileType(handle) != FILE_TYPE_DISK;
        }
        facts.kind = kind_of(handle, info);
        facts.links = info.nNumberOfLinks;
        facts.identity = identity_of(info, open_paths[file].c_str());
        return true;
    }

    long read(HostFile file, unsigned char* data, size_t size) override
    {
        long n = ::_read(file, data, size > kMostPerCall ? kMostPerCall : static_cast<unsigned int>(size));
        if (n < 0)
            note_errno();
        return n;
    }

    long write_some(HostFile file, const unsigned char* data, size_t size) override
    {
        long n = ::_write(file, data, size > kMostPerCall ? kMostPerCall : static_cast<unsigned int>(size));
        // The runtime's errno reads a closed pipe as EINVAL; the system's own
        // error says what it was.
        if (n < 0 && _doserrno != 0)
            note_error(error_of_windows(static_cast<DWORD>(_doserrno)));
        else if (n < 0)
            note_errno();
        return n;
    }

    bool truncate(HostFile file) override
    {
        // The file was just opened: its position is 0.
        if (::SetEndOfFile(reinterpret_cast<HANDLE>(::_get_osfhandle(file))) != 0)
            return true;
        note_windows_error();
        return false;
    }

    bool close(HostFile file) override
    {
        open_paths.erase(file);
        if (::_close(file) == 0)
            return true;
        note_errno();
        return false;
    }

    bool inspect_output(const std::string& path, OutputTarget& target) override
    {
        HANDLE handle = ::CreateFileW(wide_path(path).c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = ::GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return true;
            note_error(error_of_windows(error));
            return false;
        }
        BY_HANDLE_FILE_INFORMATION info;
        bool known = ::GetFileInformationByHandle(handle, &info) != 0;
        if (!known)
            note_windows_error();
        else
            take_target(handle, info, path, target);
        ::CloseHandle(handle);
        return known;
    }

    HostFile create_pending(PendingOutput& pending, const OutputTarget& target) override
    {
        pending.replaces = target.exists;
        HANDLE handle = create_pending_handle(pending);
        if (handle == INVALID_HANDLE_VALUE) {
            note_windows_error();
            return kNoFile;
        }
        HostFile file = descriptor_of(handle);
        if (file == kNoFile)
            forget_pending(pending, true);
        else
            open_paths[file] = pending.temporary;
        return file;
    }

    void keep_access(HostFile, const PendingOutput& pending, const OutputTarget& target) override
    {
        if (target.exists)
            keep_pending_access(pending);
    }

    Placing place_pending(HostFile file, PendingOutput& pending) override
    {
        if (!close(file)) {
            forget_pending(pending, true);
            return Placing::kNotWritten;
        }
        Placing placed = move_pending_in_place(pending);
        if (placed == Placing::kFailed || placed == Placing::kRefused)
            note_windows_error();
        if (placed != Placing::kPlaced && placed != Placing::kRefused)
            forget_pending(pending, true);
        return placed;
    }

    void drop_pending(HostFile file, PendingOutput& pending) override
    {
        if (file != kNoFile) {
            open_paths.erase(file);
            ::_close(file);
        }
        forget_pending(pending, true);
    }

    void take_signals() override { take_windows_signals(); }

    void end_for_gone_reader() override
    {
        // No signal here: the status a closed pipe gives, without a message.
        std::fflush(stderr);
        std::_Exit(1);
    }

    long long clock_seconds() override
    {
        FILETIME now;
        ::GetSystemTimePreciseAsFileTime(&now);
        return seconds_since_epoch(now);
    }

    const char* null_device() const override { return "NUL"; }

    bool standard_stream_open(int fd) override
    {
        HANDLE standard = ::GetStdHandle(kStandardHandles[fd]);
        return standard != nullptr && standard != INVALID_HANDLE_VALUE;
    }
    int open_null_device(bool reading) override { return ::_open(null_device(), reading ? _O_RDONLY : _O_WRONLY); }
    bool copy_descriptor(int null, int fd) override { return ::_dup2(null, fd) == 0; }
    void close_descriptor(int fd) override { ::_close(fd); }
    void standard_stream_opened(int fd) override
    {
        ::SetStdHandle(kStandardHandles[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    }
};

}  // namespace

DosHost&
real_host()
{
    static WindowsHost host;
    return host;
}

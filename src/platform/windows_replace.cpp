#include "windows_replace.h"

#include <atomic>
#include <process.h>
#include <string>

#include "windows_paths.h"

SystemError
error_of_windows(DWORD code)
{
    int number = static_cast<int>(code);
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return {ErrorKind::no_such_file, number};
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return {ErrorKind::permission_denied, number};
    case ERROR_WRITE_PROTECT:
        return {ErrorKind::read_only, number};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return {ErrorKind::no_space, number};
    case ERROR_FILE_TOO_LARGE:
        return {ErrorKind::too_large, number};
    case ERROR_DIRECTORY:
        return {ErrorKind::not_a_folder, number};
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
    case ERROR_PIPE_NOT_CONNECTED:
        return {ErrorKind::broken_pipe, number};
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_BUFFER_OVERFLOW:
        return {ErrorKind::name_too_long, number};
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_IO_DEVICE:
        return {ErrorKind::input_output, number};
    default:
        return {ErrorKind::other, number};
    }
}

namespace {

// The new file being written, for the console's Ctrl-C handler; nullptr
// while there is none.  The file is opened to be deleted while open, so
// the handler marks it and it goes when the process ends.
std::atomic<const wchar_t*> pending_to_remove{nullptr};

BOOL WINAPI
remove_pending_on_break(DWORD)
{
    if (const wchar_t* name = pending_to_remove.load())
        ::DeleteFileW(name);
    return FALSE;  // the process ends as it would have
}

std::string
folder_of(const std::string& path)
{
    size_t end = path.find_last_of("\\/:");
    return end == std::string::npos ? std::string() : path.substr(0, end + 1);
}

}  // namespace

HANDLE
create_pending_handle(PendingOutput& pending)
{
    static const std::string process = ".untag-" + std::to_string(::_getpid()) + "-";
    static unsigned long counter = 0;
    // The new file's wide path, for the Ctrl-C handler.
    static std::wstring temporary;
    for (;;) {
        pending_to_remove.store(nullptr);
        pending.temporary = folder_of(pending.path) + process + std::to_string(++counter) + ".tmp";
        temporary = wide_path(pending.temporary);
        pending_to_remove.store(temporary.c_str());
        // Hidden until it is in place, so that no search takes it.
        HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_HIDDEN, nullptr);
        DWORD error = ::GetLastError();
        if (handle != INVALID_HANDLE_VALUE)
            return handle;
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            forget_pending(pending, false);
            ::SetLastError(error);
            return handle;
        }
    }
}

bool
move_pending_in_place(PendingOutput& pending)
{
    std::wstring path = wide_path(pending.path);
    if (::MoveFileExW(wide_path(pending.temporary).c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0)
        return false;
    forget_pending(pending, false);
    DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN);
        ::SetFileAttributesW(path.c_str(), attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes);
    }
    return true;
}

void
forget_pending(PendingOutput& pending, bool remove)
{
    pending_to_remove.store(nullptr);
    if (remove)
        ::DeleteFileW(wide_path(pending.temporary).c_str());
    pending.temporary.clear();
}

void
take_windows_signals()
{
    ::SetConsoleCtrlHandler(remove_pending_on_break, TRUE);
}

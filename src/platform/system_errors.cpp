// The system errors of both hosts by kind: the C library's error numbers
// and Windows' error codes.  Both tables are built on every host, so that
// the tests read each on any of them; Windows' codes are written as their
// numbers, which never change.
#include <cerrno>
#include <cstdint>

#include "untag/reason.h"

SystemError
error_of_errno(int number)
{
    switch (number) {
    case ENOENT:
        return {ErrorKind::no_such_file, number};
    case EACCES:
    case EPERM:
        return {ErrorKind::permission_denied, number};
    case EROFS:
        return {ErrorKind::read_only, number};
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return {ErrorKind::no_space, number};
    case EFBIG:
        return {ErrorKind::too_large, number};
    case EIO:
        return {ErrorKind::input_output, number};
    case ENOTDIR:
        return {ErrorKind::not_a_folder, number};
    case EISDIR:
        return {ErrorKind::is_a_folder, number};
    case EPIPE:
        return {ErrorKind::broken_pipe, number};
    case EMFILE:
        return {ErrorKind::too_many_open_files, number};
    case ENFILE:
        return {ErrorKind::too_many_open_files_in_system, number};
    case ENOMEM:
        return {ErrorKind::out_of_memory, number};
#ifdef ELOOP
    case ELOOP:
        return {ErrorKind::too_many_links, number};
#endif
    case ENAMETOOLONG:
        return {ErrorKind::name_too_long, number};
#ifdef ETXTBSY
    case ETXTBSY:
        return {ErrorKind::file_busy, number};
#endif
#ifdef ESTALE
    case ESTALE:
        return {ErrorKind::stale_handle, number};
#endif
    default:
        return {ErrorKind::other, number};
    }
}

SystemError
error_of_windows(uint32_t code)
{
    int number = static_cast<int>(code);
    switch (code) {
    case 2:  // ERROR_FILE_NOT_FOUND
    case 3:  // ERROR_PATH_NOT_FOUND
        return {ErrorKind::no_such_file, number};
    case 4:  // ERROR_TOO_MANY_OPEN_FILES
        return {ErrorKind::too_many_open_files, number};
    case 5:   // ERROR_ACCESS_DENIED
    case 32:  // ERROR_SHARING_VIOLATION
    case 33:  // ERROR_LOCK_VIOLATION
        return {ErrorKind::permission_denied, number};
    case 8:   // ERROR_NOT_ENOUGH_MEMORY
    case 14:  // ERROR_OUTOFMEMORY
        return {ErrorKind::out_of_memory, number};
    case 19:  // ERROR_WRITE_PROTECT
        return {ErrorKind::read_only, number};
    case 23:    // ERROR_CRC
    case 29:    // ERROR_WRITE_FAULT
    case 30:    // ERROR_READ_FAULT
    case 1117:  // ERROR_IO_DEVICE
        return {ErrorKind::input_output, number};
    case 39:   // ERROR_HANDLE_DISK_FULL
    case 112:  // ERROR_DISK_FULL
        return {ErrorKind::no_space, number};
    case 64:  // ERROR_NETNAME_DELETED: the share went away under an open file
        return {ErrorKind::stale_handle, number};
    case 109:  // ERROR_BROKEN_PIPE
    case 232:  // ERROR_NO_DATA
    case 233:  // ERROR_PIPE_NOT_CONNECTED
        return {ErrorKind::broken_pipe, number};
    case 111:  // ERROR_BUFFER_OVERFLOW: a name too long for its buffer
    case 206:  // ERROR_FILENAME_EXCED_RANGE
        return {ErrorKind::name_too_long, number};
    case 223:  // ERROR_FILE_TOO_LARGE
        return {ErrorKind::too_large, number};
    case 267:  // ERROR_DIRECTORY: a name where a folder is expected
        return {ErrorKind::not_a_folder, number};
    case 336:  // ERROR_DIRECTORY_NOT_SUPPORTED: a folder where a file is expected
        return {ErrorKind::is_a_folder, number};
    case 1224:  // ERROR_USER_MAPPED_FILE: the file is mapped by a running program
        return {ErrorKind::file_busy, number};
    case 1921:  // ERROR_CANT_RESOLVE_FILENAME: a loop of links
        return {ErrorKind::too_many_links, number};
    default:
        return {ErrorKind::other, number};
    }
}

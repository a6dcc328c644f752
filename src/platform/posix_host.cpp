// The DOS host on POSIX.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel_file_systems.h"
#include "posix_replace.h"
#include "real_host.h"
#include "untag/ascii.h"
#include "untag/dos_host.h"

namespace {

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

// The folders of `parent` whose names are `name` but for the case of their
// letters, sorted.
std::vector<std::string>
folders_any_case(const std::string& parent, const std::string& name)
{
    std::vector<std::string> found;
    DIR* dir = ::opendir(parent.empty() ? "." : parent.c_str());
    if (dir == nullptr)
        return found;
    while (struct dirent* entry = ::readdir(dir)) {
        if (same_letters(entry->d_name, name.c_str()) && is_folder(parent + entry->d_name))
            found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(found.begin(), found.end());
    return found;
}

// Finds each folder of the host path `folder` as DOS finds it: a folder of
// exactly that name first, else the one whose name differs only in the
// case of its letters.  False when a folder is missing or ambiguous; the
// names of an ambiguous one then go to `clash`.
bool
find_folders_any_case(const std::string& folder, std::string& found, std::vector<std::string>& clash)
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
            std::vector<std::string> others = folders_any_case(found, name);
            if (others.size() != 1) {
                clash = others;
                return false;
            }
            found += others.front();
        }
        if (end == folder.size())
            break;
        found += '/';
        start = end + 1;
    }
    return true;
}

// O_NONBLOCK serves the open only: reads and writes wait as usual.  It is
// the only flag of the opens here that F_SETFL changes, so no F_GETFL.
bool
clear_nonblocking(int fd)
{
    return ::fcntl(fd, F_SETFL, 0) != -1;
}

// Opens `path` with `flags`, and O_NONBLOCK for the open alone.
int
open_without_blocking(const std::string& path, int flags)
{
    // The umask applies to a new file.
    constexpr mode_t kNewFileMode = 0666;
    int fd = -1;
    do
        fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kNewFileMode);
    while (fd < 0 && errno == EINTR);
    if (fd >= 0 && !clear_nonblocking(fd)) {
        int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

FileKind
kind_of(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::regular;
    return S_ISDIR(mode) ? FileKind::folder : FileKind::other;
}

struct PosixHost final : RealHost {
    std::string map_dos_path(const char* dos_path) override
    {
        std::string host = host_path_text(dos_path);
        size_t slash = host.rfind('/');
        if (slash == std::string::npos || slash == 0)
            return host;
        // Every path of a run lies in the folder of its file specification:
        // the folder found for it is kept, so each file costs no lookup (the
        // tool never changes its current folder).
        std::string folder = host.substr(0, slash);
        if (folder != last_folder_) {
            std::string found;
            std::vector<std::string> clash;
            if (is_folder(folder) || !find_folders_any_case(folder, found, clash))
                found = folder;
            last_folder_ = folder;
            last_found_ = found;
        }
        return last_found_ + host.substr(slash);
    }

    bool list_folder(const std::string& folder, const char* pattern, std::vector<SearchEntry>& entries) override
    {
        DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
        if (dir == nullptr) {
            note_errno();
            return false;
        }
        while (struct dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.' || !search_takes_name(pattern, entry->d_name))
                continue;
            // stat() follows a link, so a link to a regular file counts.
            struct stat info;
            if (::stat((folder + entry->d_name).c_str(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            SearchEntry& found = entries.emplace_back();
            found.name = entry->d_name;
            found.written = static_cast<long long>(info.st_mtime);
        }
        ::closedir(dir);
        return true;
    }

    bool path_identity(const std::string& path, FileIdentity& identity) override
    {
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) {
            note_errno();
            return false;
        }
        identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
        return true;
    }

    bool is_folder(const std::string& path) override { return ::is_folder(path); }

    bool make_folders(const std::string& path) override
    {
        // The umask applies, as to a new file.
        constexpr mode_t kNewFolderMode = 0777;
        for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            std::string folder = path.substr(0, slash);
            if (!::is_folder(folder) && ::mkdir(folder.c_str(), kNewFolderMode) != 0 && errno != EEXIST) {
                note_errno();
                return false;
            }
            if (slash == std::string::npos)
                break;
        }
        if (::is_folder(path))
            return true;
        errno = ENOTDIR;
        note_errno();
        return false;
    }
    bool has_root_paths() const override { return true; }

    HostFile open_input(const std::string& path) override
    {
        int fd = open_without_blocking(path, O_RDONLY);
        if (fd < 0)
            note_errno();
        return fd;
    }

    OutputOpening open_output(const std::string& path, HostFile& file) override
    {
        file = open_without_blocking(path, O_WRONLY | O_CREAT | O_NOFOLLOW);
        if (file >= 0)
            return OutputOpening::kOpened;
        note_errno();
        // ELOOP: the name is a symbolic link; ENXIO: a FIFO that no one
        // reads, or a socket.
        return errno == ELOOP || errno == ENXIO ? OutputOpening::kLinkOrSpecial : OutputOpening::kFailed;
    }

    bool file_facts(HostFile file, OpenFileFacts& facts) override
    {
        struct stat info;
        if (::fstat(file, &info) != 0) {
            note_errno();
            return false;
        }
        facts.kind = kind_of(info.st_mode);
        if (facts.kind == FileKind::regular && on_kernel_file_system(file))
            facts.kind = FileKind::other;
        facts.links = static_cast<uint64_t>(info.st_nlink);
        facts.identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
        return true;
    }

    long read(HostFile file, unsigned char* data, size_t size) override
    {
        return transfer([&] { return ::read(file, data, size); });
    }

    long write_some(HostFile file, const unsigned char* data, size_t size) override
    {
        return transfer([&] { return ::write(file, data, size); });
    }

    // A read or write, made again when a signal broke it off: the bytes
    // moved, or -1 with the error noted.
    template <typename Call>
    static long transfer(Call call)
    {
        for (;;) {
            ssize_t n = call();
            if (n >= 0)
                return static_cast<long>(n);
            if (errno != EINTR) {
                note_errno();
                return -1;
            }
        }
    }

    bool truncate(HostFile file) override
    {
        // An empty file, as every new one is, is left alone: cutting it to
        // size 0 all the same makes the file system write it out at its
        // close, which a folder of many small pages feels.
        struct stat info;
        if (::fstat(file, &info) == 0 && info.st_size == 0)
            return true;
        if (::ftruncate(file, 0) == 0)
            return true;
        note_errno();
        return false;
    }

    bool close(HostFile file) override
    {
        // Linux has let go of the descriptor even when a signal broke the
        // close off: it is never closed again.
        if (::close(file) == 0 || errno == EINTR)
            return true;
        note_errno();
        return false;
    }

    bool inspect_output(const std::string& path, OutputTarget& target) override
    {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT)
                return true;
            note_errno();
            return false;
        }
        target.exists = true;
        target.kind = S_ISLNK(info.st_mode) ? FileKind::other : kind_of(info.st_mode);
        target.links = static_cast<uint64_t>(info.st_nlink);
        target.identity = {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
        target.mode = static_cast<uint32_t>(info.st_mode & 07777);
        target.owner = static_cast<uint32_t>(info.st_uid);
        target.group = static_cast<uint32_t>(info.st_gid);
        // The owner's own bits say it for the owner (a read-only file
        // system or an immutable file refuses the new file or its move
        // with its own reason); anyone else asks.
        bool owners = info.st_uid == process_user() && (info.st_mode & S_IWUSR) != 0;
        target.writable = owners || ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
        if (!target.writable)
            note_errno();
        return true;
    }

    HostFile create_pending(PendingOutput& pending, const OutputTarget& target) override
    {
        int fd = create_pending_file(pending, target);
        if (fd < 0)
            note_errno();
        return fd < 0 ? kNoFile : fd;
    }

    void keep_access(HostFile file, const PendingOutput& pending, const OutputTarget& target) override
    {
        keep_pending_access(file, pending, target);
    }

    Placing place_pending(HostFile file, PendingOutput& pending) override
    {
        Placing placed = place_pending_file(file, pending);
        if (placed != Placing::kPlaced)
            note_errno();
        return placed;
    }

    void drop_pending(HostFile file, PendingOutput& pending) override { drop_pending_file(file, pending); }

    std::string folder_clash(const std::string& path) override
    {
        size_t slash = path.rfind('/');
        std::string found;
        std::vector<std::string> clash;
        if (slash == std::string::npos || slash == 0 || find_folders_any_case(path.substr(0, slash), found, clash))
            return {};
        std::string names;
        for (const std::string& name : clash)
            names += (names.empty() ? "" : ", ") + name;
        return clash.size() > 1 ? names : std::string();
    }

    void take_signals() override { take_posix_signals(); }

    void end_for_gone_reader() override
    {
        // SIGPIPE is ignored for the run, so that a write fails instead:
        // its default comes back, and the signal ends the process.
        ::signal(SIGPIPE, SIG_DFL);
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
        ::raise(SIGPIPE);
        std::_Exit(1);
    }

    bool writes_behind() const override { return true; }

    long long clock_seconds() override
    {
        // time() may read a coarse clock that lags the stamps the file
        // system gives, so a file written just before the run could look
        // newer than the run.
        struct timespec precise {};
        ::clock_gettime(CLOCK_REALTIME, &precise);
        return static_cast<long long>(precise.tv_sec);
    }

    const char* null_device() const override { return "/dev/null"; }

    bool standard_stream_open(int fd) override { return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF; }
    int open_null_device(bool reading) override { return ::open(null_device(), reading ? O_RDONLY : O_WRONLY); }
    bool copy_descriptor(int null, int fd) override { return ::dup2(null, fd) == fd; }
    void close_descriptor(int fd) override { ::close(fd); }

private:
    // The folder map_dos_path found last, by its text.
    std::string last_folder_;
    std::string last_found_;
};

}  // namespace

DosHost&
real_host()
{
    static PosixHost host;
    return host;
}

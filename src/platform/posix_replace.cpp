#include "posix_replace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The name of the new file that exists now, for the signal handler;
// nullptr while there is none.  It is set before the name is made and
// cleared once the name is gone.
std::atomic<const char*> name_to_remove{nullptr};

void
remove_pending_and_end(int signal_number)
{
    if (const char* name = name_to_remove.load())
        ::unlink(name);
    ::signal(signal_number, SIG_DFL);
    // Delivered once the handler returns: the process ends by it.
    ::raise(signal_number);
}

void
end_by_signal(int signal_number)
{
    struct sigaction now {};
    if (::sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN)
        return;
    struct sigaction action {};
    action.sa_handler = remove_pending_and_end;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    ::sigaction(signal_number, &action, nullptr);
}

std::string
folder_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name in the folder of `pending.path` that no search takes (it begins
// with '.'), unique to this process and this file.
void
choose_pending_name(PendingOutput& pending)
{
    static unsigned long counter = 0;
    name_to_remove.store(nullptr);
    pending.temporary = folder_of(pending.path) + ".untag-" + std::to_string(::getpid()) + "-" +
                        std::to_string(++counter) + ".tmp";
    name_to_remove.store(pending.temporary.c_str());
}

void
forget_pending_name(PendingOutput& pending)
{
    name_to_remove.store(nullptr);
    pending.temporary.clear();
}

void
remove_pending_name(PendingOutput& pending)
{
    int error = errno;
    ::unlink(pending.temporary.c_str());
    forget_pending_name(pending);
    errno = error;
}

constexpr mode_t kNewFileMode = 0666;  // less the umask

int
create_named(PendingOutput& pending)
{
    for (;;) {
        choose_pending_name(pending);
        int fd = ::open(pending.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        kNewFileMode);
        if (fd >= 0)
            return fd;
        // A name left by a run that was killed: take the next.
        if (errno != EEXIST) {
            forget_pending_name(pending);
            return -1;
        }
    }
}

#if defined(O_TMPFILE)
// An unnamed file is linked through /proc, so it needs /proc; where that
// is missing the text goes into a named one from the start.
bool
unnamed_files_usable()
{
    static const bool usable = ::access("/proc/self/fd", X_OK) == 0;
    return usable;
}

// -1 with errno 0 when the file system makes no unnamed files.
int
create_unnamed(const std::string& path)
{
    std::string folder = folder_of(path);
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, kNewFileMode);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        errno = 0;
    return fd;
}

bool
name_unnamed(int fd, PendingOutput& pending)
{
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (;;) {
        choose_pending_name(pending);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, pending.temporary.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST) {
            forget_pending_name(pending);
            return false;
        }
    }
}
#endif

// What the replacement keeps of the file it replaces.
void
keep_owner_and_mode(int fd, const OutputTarget& target)
{
    struct stat made;
    if (::fstat(fd, &made) != 0)
        return;
    if (made.st_uid != target.owner || made.st_gid != target.group) {
        // Only where the process may; the text is written all the same.
        if (::fchown(fd, target.owner, target.group) != 0)
            (void)::fchown(fd, static_cast<uid_t>(-1), target.group);
    }
    if ((made.st_mode & 07777) != target.mode)
        ::fchmod(fd, target.mode);
}

}  // namespace

int
create_pending_file(PendingOutput& pending, const OutputTarget& target)
{
    int fd = -1;
#if defined(O_TMPFILE)
    if (unnamed_files_usable()) {
        fd = create_unnamed(pending.path);
        if (fd < 0 && errno != 0)
            return -1;
    }
#endif
    if (fd < 0)
        return create_named_pending_file(pending, target);
    if (target.exists)
        keep_owner_and_mode(fd, target);
    return fd;
}

int
create_named_pending_file(PendingOutput& pending, const OutputTarget& target)
{
    int fd = create_named(pending);
    if (fd >= 0 && target.exists)
        keep_owner_and_mode(fd, target);
    return fd;
}

bool
place_pending_file(int fd, PendingOutput& pending)
{
#if defined(O_TMPFILE)
    if (pending.temporary.empty() && !name_unnamed(fd, pending)) {
        int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
#endif
    if (::close(fd) != 0 || ::rename(pending.temporary.c_str(), pending.path.c_str()) != 0) {
        remove_pending_name(pending);
        return false;
    }
    forget_pending_name(pending);
    return true;
}

void
drop_pending_file(int fd, PendingOutput& pending)
{
    ::close(fd);
    if (!pending.temporary.empty())
        remove_pending_name(pending);
}

void
take_posix_signals()
{
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP})
        end_by_signal(signal_number);
}

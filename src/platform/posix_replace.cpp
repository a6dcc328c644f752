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
    static const std::string process = ".untag-" + std::to_string(::getpid()) + "-";
    static unsigned long counter = 0;
    name_to_remove.store(nullptr);
    pending.temporary = folder_of(pending.path) + process + std::to_string(++counter) + ".tmp";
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
        int fd = ::open(pending.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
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

std::string
descriptor_path(int fd)
{
    return "/proc/self/fd/" + std::to_string(fd);
}

// A new text where none stood takes its name at once; false when a file
// has come to stand there meanwhile, or the link failed.
bool
link_in_place(int fd, const PendingOutput& pending)
{
    return !pending.replaces &&
           ::linkat(AT_FDCWD, descriptor_path(fd).c_str(), AT_FDCWD, pending.path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

bool
name_unnamed(int fd, PendingOutput& pending)
{
    std::string self = descriptor_path(fd);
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

// The permission bits a new file gets.
mode_t
new_file_mode()
{
    static const mode_t mode = [] {
        mode_t mask = ::umask(0);
        ::umask(mask);
        return 0666 & ~mask;
    }();
    return mode;
}

// What the replacement keeps of the file it replaces.  A new file is the
// process's own, with the mode the umask gives, unless its folder hands
// down its group: only what differs is set.
void
keep_owner_and_mode(int fd, const OutputTarget& target)
{
    // Only where the process may: the owner and group, else the group alone;
    // a text whose owner or mode cannot be set is written all the same.
    bool other_owner = target.owner != ::geteuid() || target.group != ::getegid();
    if (other_owner && ::fchown(fd, target.owner, target.group) != 0 &&
        ::fchown(fd, static_cast<uid_t>(-1), target.group) != 0) {
        // the process's own owner and group stay
    }
    if (target.mode != new_file_mode() && ::fchmod(fd, target.mode) != 0) {
        // the mode of a new file stays
    }
}

// Puts the named new file in the place of the output in one step.  Where a
// file stands there, the two names are exchanged and the earlier file,
// under the new one's name then, removed: a rename over a file would have
// some file systems (ext4) write the new file out at once, which a folder
// of many small pages feels, and durability is not the promise here.
bool
rename_in_place(PendingOutput& pending)
{
    const char* from = pending.temporary.c_str();
    const char* to = pending.path.c_str();
#if defined(RENAME_EXCHANGE)
    if (pending.replaces && ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
        ::unlink(from);
        return true;
    }
#endif
    return ::rename(from, to) == 0;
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
    pending.replaces = target.exists;
    if (target.exists)
        keep_owner_and_mode(fd, target);
    return fd;
}

int
create_named_pending_file(PendingOutput& pending, const OutputTarget& target)
{
    pending.replaces = target.exists;
    int fd = create_named(pending);
    if (fd >= 0 && target.exists)
        keep_owner_and_mode(fd, target);
    return fd;
}

bool
place_pending_file(int fd, PendingOutput& pending)
{
#if defined(O_TMPFILE)
    if (pending.temporary.empty()) {
        if (link_in_place(fd, pending)) {
            if (::close(fd) == 0)
                return true;
            int error = errno;
            ::unlink(pending.path.c_str());
            errno = error;
            return false;
        }
        if (!name_unnamed(fd, pending)) {
            int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
    }
#endif
    if (::close(fd) != 0 || !rename_in_place(pending)) {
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

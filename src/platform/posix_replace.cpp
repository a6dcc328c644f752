#include "posix_replace.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// The name of the new file that exists now, for the signal handler;
// nullptr while there is none.  It is set before the name is made and
// cleared once the name is gone.
std::atomic<const char*> name_to_remove{nullptr};

void
remove_pending_and_end(int signal_number)
{
    // Only a regular file: for a moment of the exchange the name holds
    // what stood at the output's name, which may be a folder or a link of
    // the user's.
    struct stat info;
    const char* name = name_to_remove.load();
    if (name != nullptr && ::lstat(name, &info) == 0 && S_ISREG(info.st_mode))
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

// A named new file is the user's alone until keep_pending_access gives
// it the final bits: no other user can open it in between, whatever it
// will hold.
constexpr mode_t kPendingMode = 0600;

// The umask of the process, read once (reading it means setting it).
mode_t
process_umask()
{
    static const mode_t mask = [] {
        mode_t now = ::umask(0);
        ::umask(now);
        return now;
    }();
    return mask;
}

// An unnamed new file can be opened by no other user (it has no name, and
// its descriptor's path under /proc is the process's own) until it is
// linked, complete and with its final access: it is made with the bits it
// will keep where the umask leaves them, which spares a change of mode
// (that costs a journal entry per file on ext4).
mode_t
unnamed_mode(const OutputTarget& target)
{
    return target.exists ? static_cast<mode_t>(target.mode & 0777) : 0666;
}

int
create_named(PendingOutput& pending)
{
    for (;;) {
        choose_pending_name(pending);
        int fd = ::open(pending.temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPendingMode);
        if (fd >= 0)
            return fd;
        if (errno == EINTR)
            continue;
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
create_unnamed(const std::string& path, const OutputTarget& target)
{
    std::string folder = folder_of(path);
    int fd = -1;
    do
        fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, unnamed_mode(target));
    while (fd < 0 && errno == EINTR);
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
    return 0666 & ~process_umask();
}

bool
is_refusal(int error)
{
    return error == EPERM || error == EACCES;
}

// What stands at `path` now, by kind: a placing that keeps it, or kPlaced
// for a regular file of a single link (a text that may be replaced).
Placing
kind_standing_at(const char* path)
{
    struct stat info;
    if (::lstat(path, &info) != 0)
        return Placing::kPlaced;  // gone: nothing of anyone's is lost
    if (S_ISDIR(info.st_mode))
        return Placing::kFolder;
    return S_ISREG(info.st_mode) && info.st_nlink == 1 ? Placing::kPlaced : Placing::kLinkOrSpecial;
}

#if defined(RENAME_EXCHANGE)
// Exchanges the new file with what stands at the output's name.  Only a
// regular file that came out goes (a text of another run, say); anything
// else is put back at once and kept.  kFailed with errno when the host
// has no exchange (EINVAL, ENOSYS) or nothing stands there (ENOENT).
Placing
exchange_in_place(PendingOutput& pending)
{
    const char* from = pending.temporary.c_str();
    const char* to = pending.path.c_str();
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0)
        return is_refusal(errno) ? Placing::kRefused : Placing::kFailed;
    Placing out = kind_standing_at(from);
    if (out == Placing::kPlaced) {
        ::unlink(from);
        return Placing::kPlaced;
    }
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) != 0) {
        // The new text holds the name and what came out keeps the new
        // file's, which is no longer the run's to remove.
        forget_pending_name(pending);
        errno = EEXIST;
        return Placing::kFailed;
    }
    return out;
}
#endif

// Puts the named new file in the place of the output in one step.  Where a
// file stands there, the two names are exchanged and the earlier file,
// under the new one's name then, removed: a rename over a file would have
// some file systems (ext4) write the new file out at once, which a folder
// of many small pages feels, and durability is not the promise here.
// Where nothing stood, the name is taken only while it is still free.
Placing
rename_in_place(PendingOutput& pending)
{
    const char* from = pending.temporary.c_str();
    const char* to = pending.path.c_str();
#if defined(RENAME_EXCHANGE)
    if (!pending.replaces) {
        if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return Placing::kPlaced;
        if (is_refusal(errno))
            return Placing::kRefused;
        pending.replaces = errno == EEXIST;
    }
    if (pending.replaces) {
        Placing placed = exchange_in_place(pending);
        if (placed != Placing::kFailed || (errno != EINVAL && errno != ENOSYS && errno != ENOENT))
            return placed;
    }
#endif
    // No exchange on this file system: a rename, after a last look.
    Placing standing = kind_standing_at(to);
    if (standing != Placing::kPlaced)
        return standing;
    if (::rename(from, to) == 0)
        return Placing::kPlaced;
    if (errno == EISDIR)
        return Placing::kFolder;
    return is_refusal(errno) ? Placing::kRefused : Placing::kFailed;
}

constexpr const char* kAccessList = "system.posix_acl_access";

// The access list of the file at `path`, as the kernel stores it; empty
// when it has none (its permission bits say it all).
std::vector<char>
access_list_of(const std::string& path)
{
    std::vector<char> list(256);
    for (;;) {
        ssize_t size = ::lgetxattr(path.c_str(), kAccessList, list.data(), list.size());
        if (size >= 0) {
            list.resize(static_cast<size_t>(size));
            return list;
        }
        if (errno != ERANGE)
            return {};
        list.resize(list.size() * 4);
    }
}

}  // namespace

uid_t
process_user()
{
    static const uid_t user = ::geteuid();
    return user;
}

gid_t
process_group()
{
    static const gid_t group = ::getegid();
    return group;
}

int
create_pending_file(PendingOutput& pending, const OutputTarget& target)
{
    pending.replaces = target.exists;
#if defined(O_TMPFILE)
    if (unnamed_files_usable()) {
        int fd = create_unnamed(pending.path, target);
        if (fd >= 0 || errno != 0)
            return fd;
    }
#endif
    return create_named_pending_file(pending, target);
}

int
create_named_pending_file(PendingOutput& pending, const OutputTarget& target)
{
    pending.replaces = target.exists;
    return create_named(pending);
}

void
keep_pending_access(int fd, const PendingOutput& pending, const OutputTarget& target)
{
    mode_t now = kPendingMode;
#if defined(O_TMPFILE)
    if (pending.temporary.empty())
        now = unnamed_mode(target) & ~process_umask();
#endif
    // A new name: the process's own file, with the group its folder hands
    // down; only the bits are given.
    mode_t mode = new_file_mode();
    if (target.exists) {
        // Only where the process may: the owner and group, else the group
        // alone.
        mode = target.mode;
        bool other_owner = target.owner != process_user() || target.group != process_group();
        if (other_owner && ::fchown(fd, target.owner, target.group) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), target.group) != 0) {
            // The process's own group stays: its members get none of the
            // bits that the text's group had.
            mode &= ~static_cast<mode_t>(S_IRWXG | S_ISGID);
        }
        // A change of owner clears the set-user and set-group bits.
        if (other_owner)
            now = ~mode_t{0};
    }
    if (mode != now && ::fchmod(fd, mode) != 0)
        return;  // the bits it has stay, the user's alone at most
    if (!target.exists)
        return;
    // With an access list, the group's bits are the list's mask: only the
    // list itself says who else may read the text.  Where it cannot be
    // given, the group gets nothing.
    std::vector<char> list = access_list_of(pending.path);
    if (!list.empty() && ::fsetxattr(fd, kAccessList, list.data(), list.size(), 0) != 0 &&
        ::fchmod(fd, mode & ~static_cast<mode_t>(S_IRWXG)) != 0) {
        // the mode set above stays
    }
}

Placing
place_pending_file(int fd, PendingOutput& pending)
{
#if defined(O_TMPFILE)
    if (pending.temporary.empty()) {
        if (link_in_place(fd, pending)) {
            if (::close(fd) == 0 || errno == EINTR)
                return Placing::kPlaced;
            int error = errno;
            ::unlink(pending.path.c_str());
            errno = error;
            return Placing::kNotWritten;
        }
        // Something has come to stand at the name, or the link failed.
        pending.replaces = pending.replaces || errno == EEXIST;
        if (!name_unnamed(fd, pending)) {
            int error = errno;
            ::close(fd);
            errno = error;
            return Placing::kFailed;
        }
    }
#endif
    if (::close(fd) != 0 && errno != EINTR) {
        remove_pending_name(pending);
        return Placing::kNotWritten;
    }
    Placing placed = rename_in_place(pending);
    if (placed == Placing::kPlaced)
        forget_pending_name(pending);
    else if (placed != Placing::kRefused && !pending.temporary.empty())
        remove_pending_name(pending);
    return placed;
}

void
drop_pending_file(int fd, PendingOutput& pending)
{
    if (fd >= 0)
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

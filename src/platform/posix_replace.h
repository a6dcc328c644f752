// Text files replaced whole on POSIX: each text is written into a new file
// in the output's folder and takes the output's name only once it is
// complete, so a text file is either as it was or complete, whatever
// stops the run.  On failure these set errno.
#pragma once

#include <string>
#include <sys/types.h>

#include "untag/dos_host.h"

// The effective user and group of the process, read once: they do not
// change while it runs.
uid_t process_user();
gid_t process_group();

// The new file for `pending.path`: unnamed where the file system has
// O_TMPFILE, else under a name beginning with '.', which no search takes.
// A named one has mode 0600 whatever the umask, so nothing of it is anyone
// else's until keep_pending_access; an unnamed one, which no other user
// can open, the bits it will keep where the umask leaves them.  -1 on
// failure.
int create_pending_file(PendingOutput& pending, const OutputTarget& target);
// The same under a name beginning with '.', also where unnamed files can
// be had.
int create_named_pending_file(PendingOutput& pending, const OutputTarget& target);
// Gives the new file the owner, group, permission bits and access list
// (system.posix_acl_access) of `target`, the file at `pending.path`, when that
// exists (the owner and group where the process may set them; the group's
// bits left out where the group or the list could not be given), else the
// bits the umask leaves a new file.
void keep_pending_access(int fd, const PendingOutput& pending, const OutputTarget& target);
// Closes the new file and puts it in place: a regular file that stands
// there is replaced; a folder, a link or a special file that came to stand
// there is left as it was and the new file removed.  A move refused by
// the folder's rules (a sticky folder) keeps the new file under its name
// (kRefused); every other failure removes it.  errno tells why.
Placing place_pending_file(int fd, PendingOutput& pending);
void drop_pending_file(int fd, PendingOutput& pending);

// A closed pipe or a file-size limit fails the write instead of ending the
// process; SIGINT, SIGTERM and SIGHUP remove the named new file, then end
// the process by the same signal.  A signal ignored at the start (as nohup
// leaves SIGHUP) stays ignored.
void take_posix_signals();

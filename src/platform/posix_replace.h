// Text files replaced whole on POSIX: each text is written into a new file
// in the output's folder and takes the output's name only once it is
// complete, so a text file is either as it was or complete, whatever
// stops the run.  On failure these set errno.
#pragma once

#include <string>

#include "untag/dos_host.h"

// The new file for `pending.path`: unnamed where the file system has
// O_TMPFILE, else under a name beginning with '.', which no search takes.
// It gets the permission bits, owner and group of `target` when that
// exists (the owner where the process may set it).  -1 on failure.
int create_pending_file(PendingOutput& pending, const OutputTarget& target);
// The same under a name beginning with '.', also where unnamed files can
// be had.
int create_named_pending_file(PendingOutput& pending, const OutputTarget& target);
// Closes the new file and renames it over the output; false on failure,
// the new file then removed.
bool place_pending_file(int fd, PendingOutput& pending);
void drop_pending_file(int fd, PendingOutput& pending);

// A closed pipe or a file-size limit fails the write instead of ending the
// process; SIGINT, SIGTERM and SIGHUP remove the named new file, then end
// the process by the same signal.  A signal ignored at the start (as nohup
// leaves SIGHUP) stays ignored.
void take_posix_signals();

// The Windows side of text files replaced whole: the new file of a text
// is made hidden beside the output, and moved into its place once
// complete.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "untag/dos_host.h"

// Creates the new file for `pending.path`, hidden, under a name of its
// folder beginning with ".untag-"; INVALID_HANDLE_VALUE on failure, the
// error then in GetLastError.  It may be deleted while it is open.  Where
// it replaces a file, its access list grants the process's user alone
// until keep_pending_access; a new name gets what its folder hands down.
HANDLE create_pending_handle(PendingOutput& pending);
// Gives the new file the access list of the file it replaces, so that the
// text keeps who may read it; where that cannot be read or set, the new
// file stays its user's alone.
void keep_pending_access(const PendingOutput& pending);
// Moves the closed new file over the output and clears its hidden bit.
// A folder or a link at the name is left as it was; a move the system
// refuses keeps the new file under its name (kRefused).  The error of a
// failure in GetLastError.
Placing move_pending_in_place(PendingOutput& pending);
// Lets go of the new file's name, removing the file when `remove` is set.
void forget_pending(PendingOutput& pending, bool remove);

// Ctrl-C and Ctrl-Break remove the new file before the process ends.
void take_windows_signals();

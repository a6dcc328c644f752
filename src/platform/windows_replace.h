// The Windows side of text files replaced whole: the new file of a text
// is made hidden beside the output, and moved into its place once
// complete; and the host's error codes by kind.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "untag/dos_host.h"

SystemError error_of_windows(DWORD code);

// Creates the new file for `pending.path`, hidden, under a name of its
// folder beginning with ".untag-"; INVALID_HANDLE_VALUE on failure, the
// error then in GetLastError.  It may be deleted while it is open.
HANDLE create_pending_handle(PendingOutput& pending);
// Moves the closed new file over the output and clears its hidden bit;
// false on failure, the error in GetLastError.
bool move_pending_in_place(PendingOutput& pending);
// Lets go of the new file's name, removing the file when `remove` is set.
void forget_pending(PendingOutput& pending, bool remove);

// Ctrl-C and Ctrl-Break remove the new file before the process ends.
void take_windows_signals();

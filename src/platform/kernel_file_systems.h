// The file systems whose files the kernel makes as they are read (proc,
// sysfs, debugfs and the like): a "regular" file there is no page or
// style sheet, and a read of one may wait for ever (/proc/kmsg) or take
// what other readers were to have.  Told by the file system's type, so
// that every place one is mounted counts.
#pragma once

// Whether the open file `fd` lies on such a file system; false where the
// host cannot tell.
bool on_kernel_file_system(int fd);

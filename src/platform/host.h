// What the host layers (POSIX, Windows) share: the parts of the DOS
// services that do not depend on the host.
#pragma once

#include <cstdint>
#include <ctime>

#include "untag/platform.h"
#include "untag/text_stream.h"

bool has_drive(const char* path);

// DOS date and time words of a local time; `local` is nullptr when the host
// could not convert the time, which then lies before 1980 or after 2107 by
// the sign of `seconds_since_epoch`.
void pack_local_stamp(const std::tm* local, long long seconds_since_epoch, uint16_t& date,
                      uint16_t& time);

// The ctime() layout of a local time, written out so the host locale never
// enters it.
void format_ctime(const std::tm& local, char text[26]);

// Puts the matches of a first search in byte order of their names and
// takes the first.  False when there is none.
bool finish_first_search(SearchRecord& record);

// --- Host files, for the text streams -------------------------------------

// Opens `dos_path` for reading when it is a regular file (a link to one
// included), without blocking on the open.  -1 when it cannot be opened or
// is anything else (a FIFO, a device, a folder).
int open_regular_file(const char* dos_path);

// Opens `dos_path` for writing, creating it when it does not exist, without
// following a link, without blocking and without truncating.  kOpened only
// for a regular file with a single link, with `fd` and `identity` set; `fd`
// is -1 otherwise.
OutputOpening open_output_file(const char* dos_path, int& fd, FileIdentity& identity);

// Cuts an open file to no bytes; false on failure.
bool truncate_open_file(int fd);

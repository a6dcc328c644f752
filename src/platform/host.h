// What the host layers (POSIX, Windows) share: the parts of the DOS
// services that do not depend on the host.
#pragma once

#include <cstdint>
#include <ctime>

#include "untag/platform.h"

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

// The DOS rules the host layer keeps to itself.
#pragma once

#include <cstdint>
#include <ctime>

// DOS date and time words of a local time; `local` is nullptr when the host
// could not convert the time, which then lies before 1980 or after 2107 by
// the sign of `seconds_since_epoch`.
void pack_local_stamp(const std::tm* local, long long seconds_since_epoch, uint16_t& date,
                      uint16_t& time);

// The ctime() layout of a local time, written out so the host locale never
// enters it.
void format_ctime(const std::tm& local, char text[26]);

// Linked and imported style sheets, read through the host: only a
// relative path (see sheet_paths.h) to a regular file, never a file that
// is no regular file or lies on a file system the kernel makes (decided on
// the open file, which is opened without blocking).  A sheet
// is read once a run: kept in a bounded cache by the identity of its file.
// One that cannot be read is passed over; the page is shown all the same.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "css/css_sheet.h"

struct DosHost;

// The cache holds at most this many sheets, and this many rules in all;
// a sheet past either is read for its page alone.
inline constexpr size_t kMaxCachedSheets = 64;
inline constexpr size_t kMaxCachedRules = 4000;

// The sheet at a host path and what it imports, from the cache or read;
// nullptr when it cannot be read or `opened` reached kMaxLinkedSheets.
// `opened` counts the files the page took this way.
std::shared_ptr<const StyleSheet> load_sheet_file(DosHost& host, const std::string& path, size_t& opened);
// Forgets every sheet read (a new run, in tests and fuzzing).
void clear_sheet_cache();

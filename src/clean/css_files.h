// Linked and imported style sheets, read through the host: only a
// relative path to a regular file, never a URL with a scheme, an absolute
// path, a drive or a UNC path, never a file that is no regular file
// (decided on the open file, which is opened without blocking).  A sheet
// is read once a run: kept in a bounded cache by the identity of its file.
// One that cannot be read is passed over; the page is shown all the same.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "css_sheet.h"

struct DosHost;

// The cache holds at most this many sheets, and this many rules in all;
// a sheet past either is read for its page alone.
inline constexpr size_t kMaxCachedSheets = 64;
inline constexpr size_t kMaxCachedRules = 4000;

// The host path of `href` for a page in `folder` (a host folder, "" or
// ending in a separator) under a <base> folder `base`: its query and
// fragment cut, percent escapes read.  False for anything but a relative
// path.
bool resolve_sheet_path(const std::string& folder, const std::string& base, std::string_view href, std::string& path);
// The folder part of a relative <base href> ("doc/" of "doc/index.html").
bool relative_base_folder(std::string_view href, std::string& folder);
// The sheet at a host path and what it imports, from the cache or read;
// nullptr when it cannot be read or `opened` reached kMaxLinkedSheets.
// `opened` counts the files the page took this way.
std::shared_ptr<const StyleSheet> load_sheet_file(DosHost& host, const std::string& path, size_t& opened);
// Forgets every sheet read (a new run, in tests and fuzzing).
void clear_sheet_cache();

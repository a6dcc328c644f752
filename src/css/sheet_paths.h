// The paths of linked and imported style sheets: only a relative path,
// never a URL with a scheme, an absolute path, a drive, a UNC path or a
// device name.  The rules hold for the path as it will be opened: its
// percent escapes decoded, every '\' (typed or decoded) read as '/',
// joined with a relative <base href> and its `.` and `..` resolved, before
// it is joined to the page's folder.
#pragma once

#include <string>
#include <string_view>

// The host path of `href` for a page in `folder` (a host folder, "" or
// ending in a separator) under a <base> folder `base` ("\n" for none): its
// query and fragment cut, percent escapes read.  False for anything but a
// relative path.
bool resolve_sheet_path(const std::string& folder, const std::string& base, std::string_view href, std::string& path);
// The folder part of a relative <base href> ("doc/" of "doc/index.html").
bool relative_base_folder(std::string_view href, std::string& folder);

// Paths as the wide calls of Windows take them, so that a path past
// MAX_PATH is reached through the long-path form "\\?\".
#pragma once

#include <string>

// The wide form of a path of the tool (in the ANSI code page): as it is
// while it fits in MAX_PATH, else its full path in the long-path form.
std::wstring wide_path(const std::string& path);
// The full path of `path`, wide; empty when the system cannot make it.
std::wstring full_wide_path(const std::string& path);
// A name the system gives in wide characters, in the ANSI code page.
std::string narrow_name(const wchar_t* name);

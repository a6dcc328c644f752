#include "windows_paths.h"

#include "windows_replace.h"  // <windows.h>, lean

namespace {

// Room below MAX_PATH for what a call adds: a folder's "\*" of a search,
// and the 8.3 name CreateDirectory keeps room for.
constexpr size_t kShortPath = MAX_PATH - 12;

std::wstring
widened(const std::string& text)
{
    if (text.empty())
        return {};
    int size = ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

// "C:\x" or "C:/x": the path names its drive and its root.
bool
is_fully_qualified(const std::string& path)
{
    return path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
}

}  // namespace

std::wstring
full_wide_path(const std::string& path)
{
    std::wstring wide = widened(path);
    DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    DWORD length = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    return full;
}

std::wstring
wide_path(const std::string& path)
{
    // A short path that names its root fits as it is; a relative one may
    // grow past the limit with the current folder in front.
    if (path.size() < kShortPath && is_fully_qualified(path))
        return widened(path);
    if (path.rfind("\\\\?\\", 0) == 0)
        return widened(path);
    std::wstring full = full_wide_path(path);
    if (full.empty() || full.size() < kShortPath)
        return widened(path);
    if (full.rfind(L"\\\\", 0) == 0)
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string
narrow_name(const wchar_t* name)
{
    int size = ::WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string narrow(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, name, -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size - 1));
    return narrow;
}

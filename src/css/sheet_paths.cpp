#include "css/sheet_paths.h"

#include <vector>

#include "css/css_text.h"
#include "untag/ascii.h"

namespace {

bool
is_url_space(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\f';
}

// The path of a URL as it will be opened: the URL's blanks around it
// trimmed, cut at '?' or '#', percent escapes decoded, then every '\'
// read as '/'.
std::string
decoded_path(std::string_view href)
{
    while (!href.empty() && is_url_space(href.front()))
        href.remove_prefix(1);
    while (!href.empty() && is_url_space(href.back()))
        href.remove_suffix(1);
    href = href.substr(0, href.find_first_of("?#"));
    std::string path;
    for (size_t i = 0; i < href.size(); ++i) {
        char ch = href[i];
        int high = i + 2 < href.size() ? hex_digit_value(static_cast<unsigned char>(href[i + 1])) : -1;
        int low = i + 2 < href.size() ? hex_digit_value(static_cast<unsigned char>(href[i + 2])) : -1;
        if (ch == '%' && high >= 0 && low >= 0) {
            ch = static_cast<char>(high * 16 + low);
            i += 2;
        }
        path += ch == '\\' ? '/' : ch;
    }
    return path;
}

// A name that Windows opens as a device in any folder ("con", "NUL.css",
// "com1 .txt"): its part before the first '.', blanks after it dropped.
bool
is_device_name(std::string_view name)
{
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    static constexpr std::string_view kDevices[] = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (std::string_view device : kDevices) {
        if (equals_ascii_lower(name, device))
            return true;
    }
    bool numbered = name.size() == 4 &&
                    (equals_ascii_lower(name.substr(0, 3), "com") || equals_ascii_lower(name.substr(0, 3), "lpt"));
    return numbered && name[3] >= '0' && name[3] <= '9';
}

// The names of a '/'-separated path, empty ones and "." dropped.
std::vector<std::string_view>
path_names(std::string_view path)
{
    std::vector<std::string_view> names;
    while (!path.empty()) {
        size_t cut = path.find('/');
        std::string_view name = path.substr(0, cut);
        if (!name.empty() && name != ".")
            names.push_back(name);
        path = cut == std::string_view::npos ? std::string_view() : path.substr(cut + 1);
    }
    return names;
}

// A decoded path that names a file relative to a folder: no scheme or
// drive (no ':'), no root and no UNC path (no leading '/'), no control
// byte that ends a name, no device name, no folder (no trailing '/').
bool
is_relative_file(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    for (char ch : path) {
        if (ch == 0 || ch == ':' || ch == '\t' || ch == '\n' || ch == '\r')
            return false;
    }
    for (std::string_view name : path_names(path)) {
        if (is_device_name(name))
            return false;
    }
    return true;
}

// `path` with its "." and ".." resolved: a ".." takes away the name before
// it, and stays where there is none (the path then climbs above the
// page's folder).
std::string
resolved_dots(const std::string& path)
{
    std::vector<std::string_view> kept;
    for (std::string_view name : path_names(path)) {
        if (name == ".." && !kept.empty() && kept.back() != "..")
            kept.pop_back();
        else
            kept.push_back(name);
    }
    std::string resolved;
    for (std::string_view name : kept) {
        if (!resolved.empty())
            resolved += '/';
        resolved += name;
    }
    return resolved;
}

}  // namespace

bool
resolve_sheet_path(const std::string& folder, const std::string& base, std::string_view href, std::string& path)
{
    std::string relative = decoded_path(href);
    if (!is_relative_file(relative))
        return false;
    std::string joined = resolved_dots((base != "\n" ? base : std::string()) + relative);
    if (!is_relative_file(joined) || path_names(joined).back() == "..")
        return false;
    path = folder + joined;
    return true;
}

bool
relative_base_folder(std::string_view href, std::string& folder)
{
    std::string relative = decoded_path(href);
    if (href.find_first_of("?#") == 0 || !is_relative_file(relative + "x"))
        return false;
    folder = relative.substr(0, relative.find_last_of('/') + 1);
    return true;
}

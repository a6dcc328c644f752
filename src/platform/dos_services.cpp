// The DOS services on a host: the directory search and the console.  The
// steps are the same on every host; only what the host gives differs.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "untag/dos_host.h"
#include "untag/platform.h"

namespace {

// Why a folder could not be listed, in the tool's words where its rules
// say more than the system does.
Reason
why_unlisted(DosHost& host, const std::string& folder, SystemError error)
{
    if (error.kind == ErrorKind::not_a_folder)
        return because(Rule::not_a_folder, folder.substr(0, folder.size() - 1));
    if (error.kind == ErrorKind::name_too_long)
        return because(error);
    if (error.kind != ErrorKind::no_such_file)
        return Reason{Rule::folder_unreadable, error, {}};
    std::string clash = host.folder_clash(folder);
    return clash.empty() ? because(Rule::no_match) : because(Rule::case_clash, clash);
}

void
take_entry(SearchRecord& record)
{
    const SearchEntry& entry = record.matches[record.position++];
    record.name = entry.name;
    record.written = entry.written;
}

// A pattern without wildcards that is the name of a match exactly matches
// that one alone, not also the names that differ from it in letter case.
void
keep_exact_name(const std::string& pattern, std::vector<SearchEntry>& matches)
{
    if (pattern.find_first_of("*?") != std::string::npos)
        return;
    for (const SearchEntry& match : matches) {
        if (match.name == pattern) {
            SearchEntry exact = match;
            matches.assign(1, exact);
            return;
        }
    }
}

// Why a folder that was listed holds no match: a file specification
// without wildcards may name a folder, or a name longer than the system
// takes.  `given` is the file specification as written.
Reason
why_no_match(DosHost& host, std::string given, const std::string& filespec, const std::string& pattern)
{
    if (pattern.find_first_of("*?") != std::string::npos)
        return because(Rule::no_match);
    if (host.is_folder(filespec)) {
        while (!given.empty() && given.back() == ' ')
            given.pop_back();
        char separator = given.find('\\') != std::string::npos ? '\\' : '/';
        return because(Rule::a_folder, given + separator);
    }
    FileIdentity identity;
    if (!host.path_identity(filespec, identity) && host.last_error().kind == ErrorKind::name_too_long)
        return because(host.last_error());
    return because(Rule::no_match);
}

}  // namespace

bool
search_takes_name(const char* pattern, const char* name)
{
    return std::strchr(name, '\\') == nullptr && !has_drive(name) && matches_wildcard(pattern, name);
}

bool
find_first(DosHost& host, const char* dos_filespec, SearchRecord& record)
{
    record = SearchRecord{};
    std::string filespec = host.map_dos_path(dos_filespec);
    // A blank ends a name in DOS: blanks at the end do not count.
    while (!filespec.empty() && filespec.back() == ' ')
        filespec.pop_back();
    size_t folder_length = directory_part_length(filespec.c_str());
    std::string pattern = filespec.substr(folder_length);
    record.failure = because(filespec.empty() ? Rule::no_filespec : Rule::no_match);
    if (pattern.empty())
        return false;
    std::string folder = filespec.substr(0, folder_length);
    if (!host.list_folder(folder, pattern.c_str(), record.matches)) {
        record.failure = why_unlisted(host, folder, host.last_error());
        return false;
    }
    keep_exact_name(pattern, record.matches);
    if (record.matches.empty())
        record.failure = why_no_match(host, dos_filespec, filespec, pattern);
    // The matches in byte order of their names, whatever order the host
    // lists them in.
    std::sort(record.matches.begin(), record.matches.end(),
              [](const SearchEntry& a, const SearchEntry& b) { return a.name < b.name; });
    return find_next(record);
}

bool
find_next(SearchRecord& record)
{
    if (record.position >= record.matches.size())
        return false;
    take_entry(record);
    return true;
}

void
console_write(DosHost& host, const char* text)
{
    if (host.console_on_error_stream)
        console_error(host, text);
    else
        host.console_write(text);
}

void
console_read_line(DosHost& host, char* line, size_t size)
{
    host.console_flush();
    line[0] = 0;
    host.console_read(line, size);
    // The line end is LF, or CR LF as a DOS console or file sends it.
    size_t length = std::strlen(line);
    if (length != 0 && line[length - 1] == '\n') {
        line[--length] = 0;
        if (length != 0 && line[length - 1] == '\r')
            line[--length] = 0;
    } else if (length == size - 1 && length != 0 && line[length - 1] == '\r') {
        // A CR on the limit is taken for the CR of a line end whose LF the
        // limit left unread.
        line[--length] = 0;
    }
}

void
console_error(DosHost& host, const char* text)
{
    host.console_flush();
    host.console_error(text);
}

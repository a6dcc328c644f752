// The DOS services the tool is written against, on the host it is given
// (see untag/dos_host.h): the directory search, DOS paths and the console.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "untag/reason.h"

struct DosHost;

// --- DOS paths ---------------------------------------------------------------

// True when `path` begins with a drive "X:".
bool has_drive(const char* path);
// The directory part of a file specification: up to and including its last
// '\' or '/', or its drive "X:".  Its length.
size_t directory_part_length(const char* filespec);

// --- Directory search -----------------------------------------------------

struct SearchEntry {
    std::string name;
    long long written = 0;  // the last write, seconds since 1970 UTC
};

struct SearchRecord {
    // The current match.
    std::string name;
    long long written = 0;
    // Search state, owned by the platform layer.
    std::vector<SearchEntry> matches;
    size_t position = 0;
    // Why the first search found nothing.
    Reason failure;
};

// First search: reads the directory of `dos_filespec` once and yields its
// first match, ordinary files only.  False when nothing matches or the path cannot be searched,
// with the reason in `record.failure`.
bool find_first(DosHost& host, const char* dos_filespec, SearchRecord& record);
// Next search with the same record.  False after the last match.
bool find_next(SearchRecord& record);

// Wildcards of the last path component: '*' any run, '?' any one character,
// ASCII letters without regard to case, and a trailing ".*" also matches a
// name without a dot (so "*.*" matches every name).  A pattern ending in
// '.' matches only names without a '.' (or ending in one): "*." matches
// "README", never "a.htm".
bool matches_wildcard(const char* pattern, const char* name);
// Whether a search for `pattern` takes the host name `name`: the wildcards
// match it, and it is a name DOS can hold (no '\', no drive in front, which
// would name another file once written into a DOS path).
bool search_takes_name(const char* pattern, const char* name);

// The host path for a DOS path, as text: '\' becomes '/', a leading drive
// "X:" is the one host drive ("c:\web" is "/web", "c:web" is "web").
std::string host_path_text(const char* dos_path);

// The identity of an open host file: its device and its number there (the
// inode; on Windows the volume serial number and the file index).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// --- Console -----------------------------------------------------------------

// Standard output is buffered; it is flushed before standard input is read
// and before anything goes to the error stream.  While the run's standard
// output carries a text (the filter form), console lines go to the error
// stream.
void console_write(DosHost& host, const char* text);
// Reads one line of at most `size` - 1 characters; the newline is not
// stored and characters past the limit stay unread.  A CR before the
// newline, or as the last character the limit lets in, is not stored
// either.  End of input with nothing read gives an empty line.
void console_read_line(DosHost& host, char* line, size_t size);
void console_error(DosHost& host, const char* text);

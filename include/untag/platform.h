// The DOS services the tool is written against: directory search, console,
// clock, host paths and the standard streams.  Each goes to the run's host
// (run_state.host, see untag/dos_host.h), the real one unless a test gives
// another.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "untag/reason.h"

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
bool find_first(const char* dos_filespec, SearchRecord& record);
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
// The host path of a DOS path, its folders found as DOS finds them: a
// folder of exactly the name first, else the one folder whose name differs
// only in the case of its letters ("WEB\A.HTM" is "web/A.HTM").  A folder
// that is missing, or found in several cases but none exactly, is left as
// written, so the path names nothing.  The last component is never changed.
std::string map_dos_path(const char* dos_path);

// The identity of an open host file: its device and its number there (the
// inode; on Windows the volume serial number and the file index).
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;

    auto operator<=>(const FileIdentity&) const = default;
};

// True when the DOS path names an existing file of that identity on the
// host (a link to it included).
bool names_file(const char* dos_path, const FileIdentity& identity);

// --- Standard streams ----------------------------------------------------------

// The host's null device ("/dev/null", "NUL").
const char* null_device();

// Opens every closed standard stream (input, output, error) on the null
// device, so that no file opened later takes its place and receives console
// text.  Called before anything else is opened; false when the null device
// cannot be opened.
bool open_closed_standard_streams();

// --- Console -----------------------------------------------------------------

// Standard output is buffered; it is flushed before standard input is read
// and before anything goes to the error stream.
void console_write(const char* text);
void console_flush();
// Reads one line of at most `size` - 1 characters; the newline is not
// stored and characters past the limit stay unread.  A CR before the
// newline, or as the last character the limit lets in, is not stored
// either.  End of input with nothing read gives an empty line.
void console_read_line(char* line, size_t size);
void console_error(const char* text);

// --- Clock -------------------------------------------------------------------

// The current time, whole seconds since 1970 UTC, from the host's precise
// clock: the one that never lags the stamps the file system gives.
long long clock_seconds();

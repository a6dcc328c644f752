// The host the run is written against: what DOS gave the tool (directory
// search, files, clock, console), as one small interface.  The POSIX and
// Windows hosts are its real implementations; the tests have one that holds
// a folder in memory.  The calls come per file or per buffer, never per
// byte.
//
// "Not found" is no error here: the caller decides what it means.  Paths
// are host paths, made from DOS paths by map_dos_path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "untag/platform.h"
#include "untag/reason.h"

// An open host file: a descriptor of the host, -1 for none.
using HostFile = int;
constexpr HostFile kNoFile = -1;

// `other` is anything else, a file of a file system that the kernel makes
// as it is read (proc, sysfs) included.
enum class FileKind { regular, folder, other };

// What the host knows of an open file.
struct OpenFileFacts {
    FileKind kind = FileKind::other;
    uint64_t links = 0;
    FileIdentity identity;
};

// What opening a name for output found.
enum class OutputOpening {
    kOpened,         // a new file, or a regular file with a single link: open, not yet truncated
    kFailed,         // the name cannot be opened (a folder, say)
    kLinkOrSpecial,  // a symbolic link, a hard-linked file, a FIFO, a device: left as it was
};

// How putting a new text in place went.
enum class Placing {
    kPlaced,         // the text has the name
    kNotWritten,     // closing the new file failed, so its text is not whole: the new file is gone
    kFailed,         // the name could not be given: the new file is gone, the earlier one untouched
    kRefused,        // the host refused the move (permissions): the new file is closed and keeps its own name
    kLinkOrSpecial,  // a link, a hard-linked file or a special file came to stand there: left as it was
    kFolder,         // a folder came to stand there: left as it was
};

// What stands at an output name, seen without following a link.
struct OutputTarget {
    bool exists = false;
    FileKind kind = FileKind::other;  // a symbolic link is `other`
    uint64_t links = 0;
    FileIdentity identity;
    bool writable = false;  // the process may write into it
    // What a replacement keeps of it where the host has them: the
    // permission bits, the owner and the group.
    uint32_t mode = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
};

// The text for an output name while it is written: a new file in the
// output's folder that takes the name only once the text is complete.
struct PendingOutput {
    std::string path;       // the output's host path
    std::string temporary;  // the new file's own name; empty while it has none
    bool replaces = false;  // a file stood at `path` when the new one was made
};

struct DosHost {
    virtual ~DosHost() = default;

    // --- Directory search and paths ---
    // The host path of a DOS path, its folders found as DOS finds them: a
    // folder of exactly the name first, else the one folder whose name
    // differs only in the case of its letters ("WEB\A.HTM" is "web/A.HTM").
    // A folder that is missing, or found in several cases but none exactly,
    // is left as written, so the path names nothing.  The last component is
    // never changed.
    virtual std::string map_dos_path(const char* dos_path) = 0;
    // The ordinary files of `folder` ("" for the current one, else ending
    // in a separator or a drive) whose names `pattern` takes (see
    // search_takes_name), with the name and the last-write instant of
    // each.  Ordinary: on POSIX no dot file, on Windows nothing hidden or
    // system.  False when the folder cannot be read.
    virtual bool list_folder(const std::string& folder, const char* pattern, std::vector<SearchEntry>& entries) = 0;
    // The identity of the file a path names; false when there is none.
    virtual bool path_identity(const std::string& path, FileIdentity& identity) = 0;
    // Whether a host path names a folder (a link to one included).
    virtual bool is_folder(const std::string& path) = 0;
    // Whether host paths may begin with '/' for the root, as on POSIX.
    virtual bool has_root_paths() const { return false; }
    // Makes the folder `path` and each missing folder on its way (on POSIX
    // with mode 0777 less the umask); false when one cannot be made.
    virtual bool make_folders(const std::string& path) = 0;
    // The host path of `name` inside the host folder `folder`.
    virtual std::string join_path(const std::string& folder, const std::string& name)
    {
        bool ends_in_separator = !folder.empty() && folder.back() == '/';
        return ends_in_separator ? folder + name : folder + '/' + name;
    }

    // --- Files ---
    // Opens a file for reading without blocking on the open; kNoFile when
    // it cannot be opened.  Reads then wait as usual.
    virtual HostFile open_input(const std::string& path) = 0;
    // Opens a file for writing, creating it when it does not exist, without
    // following a symbolic link, without blocking and without truncating.
    // kLinkOrSpecial when the open itself refused a link or special file;
    // the caller checks the open file's facts.
    virtual OutputOpening open_output(const std::string& path, HostFile& file) = 0;
    virtual bool file_facts(HostFile file, OpenFileFacts& facts) = 0;
    // The bytes read, 0 at the end of the file, -1 on failure.
    virtual long read(HostFile file, unsigned char* data, size_t size) = 0;
    // Writes all `size` bytes; false when a write fails.
    virtual bool write(HostFile file, const unsigned char* data, size_t size) = 0;
    // Cuts a file just opened to no bytes.
    virtual bool truncate(HostFile file) = 0;
    virtual bool close(HostFile file) = 0;
    // What stands at `path`.  A name that does not exist is no failure
    // (`exists` false); false when the host cannot tell.
    virtual bool inspect_output(const std::string& path, OutputTarget& target) = 0;
    // Creates the new file for the text of `pending.path` in its folder,
    // under no name a search takes, readable and writable by the process's
    // user alone (mode 0600; on Windows an access list of its owner
    // alone); kNoFile on failure.  `pending.replaces` tells whether
    // `target` exists.
    virtual HostFile create_pending(PendingOutput& pending, const OutputTarget& target) = 0;
    // Gives the new file, before its first byte, who may read and write
    // it: what it keeps of `target` when that exists (the owner and group
    // where the process may set them, then the permission bits; on Windows
    // the access list), else what a new file of its folder gets.  Where
    // the group cannot be given, the group's bits are left out.  A file
    // whose access cannot be given stays its user's alone.
    virtual void keep_access(HostFile file, const PendingOutput& pending, const OutputTarget& target) = 0;
    // Closes the new file and puts it in the place of `pending.path`,
    // replacing the regular file there in one step, never a folder, a
    // link or a special file that came to stand there meanwhile.
    virtual Placing place_pending(HostFile file, PendingOutput& pending) = 0;
    // Closes the new file (`file` kNoFile: it is closed) and removes it.
    virtual void drop_pending(HostFile file, PendingOutput& pending) = 0;
    // The standard input and output as host files, read and written as any
    // other, never closed by the run; kNoFile where there are none.
    virtual HostFile standard_input() { return kNoFile; }
    virtual HostFile standard_output() { return kNoFile; }
    // True when full output buffers may be written by a second thread (see
    // the write-behind of the text output); write is then called from it.
    virtual bool writes_behind() const { return false; }

    // Why the last call of this thread that failed did.
    virtual SystemError last_error() const = 0;
    // For a host path that names nothing: the folders on its way whose
    // names differ only in letter case and none exactly ("web, Web");
    // empty when there are none.
    virtual std::string folder_clash(const std::string&) { return {}; }

    // --- Process ---
    // Called once at the start of a run: a closed pipe or a file-size limit
    // makes a write fail rather than end the process, and an interrupt
    // removes the text file being written before it ends the process.
    virtual void take_signals() {}
    // The reader of standard output has gone: nothing written there can
    // be read, and the process ends at once, without a message, as a
    // pipe's writer ends (on POSIX by SIGPIPE itself).
    virtual void end_for_gone_reader() = 0;

    // --- Clock ---
    // Whole seconds since 1970 UTC.
    virtual long long clock_seconds() = 0;

    // --- Console ---
    virtual void console_write(const char* text) = 0;
    virtual void console_flush() = 0;
    // Reads one line as fgets does: at most `size` - 1 characters, the
    // newline stored; an empty text at the end of input.
    virtual void console_read(char* line, size_t size) = 0;
    virtual void console_error(const char* text) = 0;

    // --- Standard streams ---
    virtual const char* null_device() const = 0;
    // Opens every closed standard stream (input, output, error) on the null
    // device, so that no file opened later takes its place and receives
    // console text.  Called before anything else is opened; false when the
    // null device cannot be opened.
    virtual bool open_closed_standard_streams() = 0;
};

// The host the process runs on.
DosHost& real_host();

// A DOS host in memory, for tests, fuzz targets and the in-memory
// benchmark: a folder of files, a set clock, a console of strings, and
// switches that make any chosen call fail.  It keeps to the POSIX host's
// rules (names with '/', dot files unlisted, folders found in any case).
//
// Every call but the console's is counted and logged in order; the call
// whose number is `fail_call`, and every call named in `failing`, fails as
// the host would report it.  A failed close of a file written to loses the
// last write, as on a file system that reports a failed write at the close.
// Writes happen in the calling thread, so a run makes the same calls in the
// same order every time.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "untag/dos_host.h"
#include "untag/text_stream.h"

class FakeHost final : public DosHost {
public:
    // 2024-06-01 12:00:00 UTC.
    static constexpr long long kNow = 1717243200;

    struct File {
        std::string bytes;
        long long written = kNow - 60;  // the last write, seconds since 1970 UTC
        FileKind kind = FileKind::regular;
        uint64_t links = 1;
        // A symbolic link to a regular file: listed and read as the file,
        // refused as an output.
        bool symbolic_link = false;
        // Bytes handed out per read, 0: as many as asked for.
        size_t read_chunk = 0;
        bool read_only = false;
        uint64_t index = 0;  // set by the host
        // Who may read it, as on POSIX.
        uint32_t mode = 0644;
        uint32_t owner = kUser;
        uint32_t group = kUser;
    };
    // The user and group of the process, and the bits of a new file.
    static constexpr uint32_t kUser = 1000;
    static constexpr uint32_t kNewFileMode = 0644;

    // The files by host path ("a.htm", "web/b.htm"); the folders by host
    // path ("web"), the current one not among them.
    std::map<std::string, File> files;
    std::set<std::string> folders;
    // The clock: reading k gives clock[k], the last one from then on.
    std::vector<long long> clock = {kNow};
    // Standard input, and the console written.
    std::string typed;
    std::string out;
    std::string err;
    // Folders that take no new file ("" for the current one).
    std::set<std::string> locked_folders;
    // Output paths whose replacement the host refuses to move into place,
    // as a sticky folder refuses it for a file of another owner.
    std::set<std::string> refused_moves;
    // Groups the process may give a file, besides its own.
    std::set<uint32_t> groups_given = {kUser};
    bool may_set_owner = false;  // the process may give any owner (root)
    // Whether a closed standard stream could be opened on the null device.
    bool null_device_opens = true;

    // Faults and the record of the calls.
    size_t fail_call = 0;  // 1 for the first call; 0 for none
    std::set<std::string> failing;
    // What a call failed by a fault reports.
    SystemError fault_error = {ErrorKind::input_output, 5};
    std::vector<std::string> calls;
    // Called before each counted call with its name and its path (empty
    // for calls on an open file), before the call looks at the folder.
    std::function<void(const std::string& call, const std::string& path)> before_call;

    File& add_file(const std::string& path, const std::string& bytes);
    // The bytes of a file; empty when there is none.
    std::string bytes_of(const std::string& path) const;
    bool has_file(const std::string& path) const { return files.count(path) != 0; }
    size_t clock_readings() const { return clock_readings_; }
    size_t open_file_count() const;

    std::string map_dos_path(const char* dos_path) override;
    bool list_folder(const std::string& folder, const char* pattern, std::vector<SearchEntry>& entries) override;
    bool path_identity(const std::string& path, FileIdentity& identity) override;
    // Not counted: no fault is made here.
    bool is_folder(const std::string& path) override;
    // Adds each folder of the path that is missing; fails on one that
    // names a file.
    bool make_folders(const std::string& path) override;
    HostFile open_input(const std::string& path) override;
    OutputOpening open_output(const std::string& path, HostFile& file) override;
    bool file_facts(HostFile file, OpenFileFacts& facts) override;
    long read(HostFile file, unsigned char* data, size_t size) override;
    bool write(HostFile file, const unsigned char* data, size_t size) override;
    bool truncate(HostFile file) override;
    bool close(HostFile file) override;
    bool inspect_output(const std::string& path, OutputTarget& target) override;
    HostFile create_pending(PendingOutput& pending, const OutputTarget& target) override;
    void keep_access(HostFile file, const PendingOutput& pending, const OutputTarget& target) override;
    Placing place_pending(HostFile file, PendingOutput& pending) override;
    void drop_pending(HostFile file, PendingOutput& pending) override;
    SystemError last_error() const override { return last_error_; }
    std::string folder_clash(const std::string& path) override;
    long long clock_seconds() override;
    void console_write(const char* text) override { out += text; }
    void console_flush() override {}
    void console_read(char* line, size_t size) override;
    void console_error(const char* text) override { err += text; }
    const char* null_device() const override { return "/dev/null"; }
    bool open_closed_standard_streams() override;
    // Ends the run as SIGPIPE ends the process in a shell: status 141.
    void end_for_gone_reader() override;

private:
    struct OpenFile {
        std::string path;  // empty once closed
        size_t position = 0;
        size_t last_write = 0;  // where the last write began
        bool written = false;
    };

    // Counts a call; true when it is to fail.
    bool fails(const char* call, const std::string& path = "");
    // A failure of the host's own, not a fault: false, for the caller.
    bool failed_by(ErrorKind kind);
    // The folders of `parent` ("" or ending in '/') named `name` in any case.
    std::vector<std::string> folders_any_case(const std::string& parent, const std::string& name) const;
    File* open_file(HostFile file);
    HostFile add_open_file(const std::string& path);

    std::vector<OpenFile> open_;
    SystemError last_error_;
    uint64_t next_index_ = 1;
    size_t pending_made_ = 0;
    size_t clock_readings_ = 0;
    size_t typed_read_ = 0;
};

// A file of `host` made from `bytes` and opened as `in`; `chunk` bytes per
// read (0: as many as fit), so tests can place the block ends where they
// like.
void open_fake_input(FakeHost& host, TextInput& in, const std::string& bytes, size_t chunk = 0,
                     const std::string& name = "in.htm");
// `name` on `host`, opened empty as `out`.
void open_fake_output(FakeHost& host, TextOutput& out, const std::string& name = "out.txt");

// The console and status of a run of the driver on a host.
struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs untag with `args` (the program name not among them) on `host`, the
// run's state fresh before and after.
HostRun run_on_host(FakeHost& host, const std::vector<std::string>& args);

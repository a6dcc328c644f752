/*
 * Plays the file system, clock and console for a run of untag, out of maps and strings in memory.
 * An open file is a slot in `open_` that holds a path, so a handle leads through its slot to the
 * entry in `files` at each use. Calls that can be made to fail go through fails(), which logs them
 * and picks the fault, before they act. A file written beside its target begins at create_pending
 * and ends at place_pending or drop_pending, with keep_access in between while the handle is still
 * open. The free functions at the end open streams on such a host and run the driver on it.
 */
#include "fake_host.h"

#include <algorithm>
#include <cstring>

#include "untag/ascii.h"
#include "untag/driver.h"
#include "untag/platform.h"
#include "untag/run_state.h"

namespace {

// A handle is the slot's place in `open_` plus this: slot 0 is handle 3.
constexpr HostFile kFirstHandle = 3;  // after the standard streams

bool
same_letters(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower_ascii(a[i]) != lower_ascii(b[i]))
            return false;
    }
    return true;
}

}  // namespace

FakeHost::File&
FakeHost::add_file(const std::string& path, const std::string& bytes)
{
    // A path already present keeps its other fields, such as links and mode; it gets new bytes and
    // a new index, so it counts as another file to path_identity. Map references outlast later
    // insertions, so the caller may go on setting fields.
    File& file = files[path];
    file.bytes = bytes;
    file.index = next_index_++;
    return file;
}

std::string
FakeHost::bytes_of(const std::string& path) const
{
    auto found = files.find(path);
    return found == files.end() ? std::string() : found->second.bytes;
}

size_t
FakeHost::open_file_count() const
{
    // Closed slots stay in the vector with an empty path, so its size would count them too.
    return static_cast<size_t>(
        std::count_if(open_.begin(), open_.end(), [](const OpenFile& f) { return !f.path.empty(); }));
}

bool
FakeHost::fails(const char* call, const std::string& path)
{
    // The hook runs before the fault is decided, so it may change the files, or set `fail_call` or
    // `failing` for this very call.
    if (before_call)
        before_call(call, path);
    calls.emplace_back(call);
    // The call is logged already, so the first one compares as 1 and a `fail_call` of 0 never
    // matches.
    bool fault = calls.size() == fail_call || failing.count(call) != 0;
    if (fault)
        last_error_ = fault_error;
    return fault;
}

bool
FakeHost::failed_by(ErrorKind kind)
{
    last_error_ = {kind, 0};
    return false;
}

std::vector<std::string>
FakeHost::folders_any_case(const std::string& parent, const std::string& name) const
{
    std::vector<std::string> found;
    for (const std::string& folder : folders) {
        // Takes direct children only: with parent "web/" and name "IMG", "web/img" is found and
        // "web/img/old" is not. The prefix test comes first so that substr is never asked to start
        // past the end of a shorter name.
        if (folder.compare(0, parent.size(), parent) == 0 && folder.find('/', parent.size()) == std::string::npos &&
            same_letters(folder.substr(parent.size()), name))
            found.push_back(folder);
    }
    return found;
}

FakeHost::File*
FakeHost::open_file(HostFile file)
{
    size_t at = static_cast<size_t>(file - kFirstHandle);
    // The range test on `file` covers handles below 3, whose difference wraps to a huge number in
    // the cast. A handle also leads nowhere once its path has left `files`.
    if (file < kFirstHandle || at >= open_.size() || open_[at].path.empty())
        return nullptr;
    auto found = files.find(open_[at].path);
    return found == files.end() ? nullptr : &found->second;
}

HostFile
FakeHost::add_open_file(const std::string& path)
{
    // Slots are not used again, so the handle of a closed file never comes to mean a later one.
    open_.push_back({path, 0});
    return static_cast<HostFile>(open_.size() - 1) + kFirstHandle;
}

std::string
FakeHost::map_dos_path(const char* dos_path)
{
    std::string host = host_path_text(dos_path);
    if (fails("map_dos_path", host))
        return host;  // as for a folder that is not there
    size_t slash = host.rfind('/');
    // Without a folder part, or with a file right under the root, there is no folder name to
    // match.
    if (slash == std::string::npos || slash == 0)
        return host;
    // Each folder: the exact name first, else the one that differs only in case.
    std::string found;
    size_t start = 0;
    while (start < slash) {
        size_t end = std::min(host.find('/', start), slash);
        std::string name = host.substr(start, end - start);
        std::string exact = found + name;
        // An empty name comes from a leading or doubled slash; it and the dot names are kept as
        // they stand, since `folders` need not list them.
        if (name.empty() || name == "." || name == ".." || folders.count(exact) != 0) {
            found = exact;
        } else {
            std::vector<std::string> others = folders_any_case(found, name);
            // With no match or several there is no single answer, and the whole path goes back as
            // it was typed. With only "web" present, "WEB/a.htm" becomes "web/a.htm"; with "web"
            // and "Web" it stays, and folder_clash can then name the two.
            if (others.size() != 1)
                return host;
            found = others.front();
        }
        found += '/';
        start = end + 1;
    }
    return found + host.substr(slash + 1);
}

bool
FakeHost::list_folder(const std::string& folder, const char* pattern, std::vector<SearchEntry>& entries)
{
    if (fails("list_folder", folder))
        return false;
    // `folder` is empty or ends in '/', which the keys of `folders` do not have.
    std::string bare = folder.empty() ? folder : folder.substr(0, folder.size() - 1);
    if (!folder.empty() && folders.count(bare) == 0)
        return files.count(bare) != 0 ? failed_by(ErrorKind::not_a_folder) : failed_by(ErrorKind::no_such_file);
    // The map is sorted, so the entries come in byte order of their names; they are added to what
    // `entries` already holds.
    for (const auto& [path, file] : files) {
        if (path.compare(0, folder.size(), folder) != 0)
            continue;
        std::string name = path.substr(folder.size());
        // A slash left in the name means the file lies in a deeper folder.
        if (name.empty() || name[0] == '.' || name.find('/') != std::string::npos)
            continue;
        if (file.kind == FileKind::regular && search_takes_name(pattern, name.c_str())) {
            SearchEntry& entry = entries.emplace_back();
            entry.name = name;
            entry.written = file.written;
        }
    }
    return true;
}

bool
FakeHost::path_identity(const std::string& path, FileIdentity& identity)
{
    if (fails("path_identity", path))
        return false;
    auto found = files.find(path);
    if (found == files.end())
        return false;
    // The first number is the same for all files here, so the index alone tells them apart.
    identity = {1, found->second.index};
    return true;
}

bool
FakeHost::is_folder(const std::string& path)
{
    std::string bare = path;
    // Stops at one character so that "/" is not stripped to nothing, which would pass for the
    // current folder.
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    return bare.empty() || bare == "." || folders.count(bare) != 0;
}

bool
FakeHost::make_folders(const std::string& path)
{
    if (fails("make_folders", path))
        return false;
    std::string bare = path;
    while (bare.size() > 1 && bare.back() == '/')
        bare.pop_back();
    // Looks from the second character on, so a leading slash makes no folder of an empty name.
    // "a/b" adds "a", then "a/b" when no slash is left. Folders added before a failure stay.
    for (size_t slash = bare.find('/', 1);; slash = bare.find('/', slash + 1)) {
        std::string folder = bare.substr(0, slash);
        if (files.count(folder) != 0)
            return failed_by(ErrorKind::not_a_folder);
        folders.insert(folder);
        if (slash == std::string::npos)
            return true;
    }
}

void
FakeHost::end_for_gone_reader()
{
    // Logged without fails(), so it takes a number in the count, but neither the hook nor a fault
    // applies to it.
    calls.emplace_back("end_for_gone_reader");
    // 141 is 128 plus 13, the number of SIGPIPE.
    end_run(141);
}

HostFile
FakeHost::open_input(const std::string& path)
{
    if (fails("open_input", path))
        return kNoFile;
    if (files.count(path) == 0) {
        failed_by(ErrorKind::no_such_file);
        return kNoFile;
    }
    return add_open_file(path);
}

OutputOpening
FakeHost::open_output(const std::string& path, HostFile& file)
{
    // Set first, so that the results other than kOpened leave no handle behind.
    file = kNoFile;
    if (fails("open_output", path) || folders.count(path) != 0)
        return OutputOpening::kFailed;
    auto found = files.find(path);
    if (found != files.end() && found->second.symbolic_link)
        return OutputOpening::kLinkOrSpecial;
    if (found == files.end()) {
        File& made = add_file(path, "");
        // Takes the time from the clock's last entry without counting a reading, so `clock` must
        // not be empty. An existing file keeps its bytes and time here; emptying it is left to
        // truncate.
        made.written = clock.back();
    }
    file = add_open_file(path);
    return OutputOpening::kOpened;
}

bool
FakeHost::file_facts(HostFile file, OpenFileFacts& facts)
{
    File* open = open_file(file);
    // fails() stands first so that a call on a bad handle is counted as well.
    if (fails("file_facts") || open == nullptr)
        return false;
    facts.kind = open->kind;
    facts.links = open->links;
    facts.identity = {1, open->index};
    return true;
}

long
FakeHost::read(HostFile file, unsigned char* data, size_t size)
{
    File* open = open_file(file);
    if (fails("read") || open == nullptr)
        return -1;
    size_t& position = open_[static_cast<size_t>(file - kFirstHandle)].position;
    // The inner min keeps the subtraction from wrapping when the file was cut to less than the
    // position. At position 8 of 10 bytes a request for 4096 gives 2, and the next one 0, the end
    // of the file.
    size_t n = std::min(size, open->bytes.size() - std::min(position, open->bytes.size()));
    if (open->read_chunk != 0)
        n = std::min(n, open->read_chunk);
    // With nothing to copy the position may lie past the end, where no pointer may be formed.
    if (n != 0)
        std::memcpy(data, open->bytes.data() + position, n);
    position += n;
    return static_cast<long>(n);
}

bool
FakeHost::write(HostFile file, const unsigned char* data, size_t size)
{
    File* open = open_file(file);
    if (fails("write") || open == nullptr)
        return false;
    OpenFile& handle = open_[static_cast<size_t>(file - kFirstHandle)];
    size_t& position = handle.position;
    // Remembered before the position moves on, for a failed close to cut the file back to.
    handle.last_write = position;
    handle.written = true;
    if (position == open->bytes.size()) {
        open->bytes.append(reinterpret_cast<const char*>(data), size);
    } else {
        // Grows the file only as far as needed: 5 bytes at position 8 of 10 make it 13 long. A gap
        // left by truncate is filled with zero bytes.
        if (open->bytes.size() < position + size)
            open->bytes.resize(position + size);
        std::memcpy(open->bytes.data() + position, data, size);
    }
    position += size;
    return true;
}

bool
FakeHost::truncate(HostFile file)
{
    File* open = open_file(file);
    if (fails("truncate") || open == nullptr)
        return false;
    // The handle's position stays where it was, as with ftruncate, so a later write does not begin
    // at 0 unless nothing was read or written before.
    open->bytes.clear();
    return true;
}

bool
FakeHost::close(HostFile file)
{
    File* open = open_file(file);
    if (fails("close") || open == nullptr) {
        // The handle is given up even when the close fails. After writes of 4096 and 100 bytes to
        // a new file, 4096 bytes are left; the min lets resize only shorten the file.
        if (open != nullptr) {
            OpenFile& handle = open_[static_cast<size_t>(file - kFirstHandle)];
            if (handle.written)
                open->bytes.resize(std::min(open->bytes.size(), handle.last_write));
            handle.path.clear();
        }
        return false;
    }
    open_[static_cast<size_t>(file - kFirstHandle)].path.clear();
    return true;
}

bool
FakeHost::inspect_output(const std::string& path, OutputTarget& target)
{
    if (fails("inspect_output", path))
        return false;
    if (folders.count(path) != 0) {
        target.exists = true;
        target.kind = FileKind::folder;
        return true;
    }
    auto found = files.find(path);
    // A path that names nothing is no failure: `target` stays as the caller passed it.
    if (found == files.end())
        return true;
    const File& file = found->second;
    target.exists = true;
    target.kind = file.symbolic_link ? FileKind::other : file.kind;
    target.links = file.links;
    target.identity = {1, file.index};
    // failed_by returns false and so serves as the value, while it records why. The inspection
    // itself still succeeds.
    target.writable = !file.read_only || failed_by(ErrorKind::permission_denied);
    target.mode = file.mode;
    target.owner = file.owner;
    target.group = file.group;
    return true;
}

HostFile
FakeHost::create_pending(PendingOutput& pending, const OutputTarget& target)
{
    if (fails("create_pending", pending.path))
        return kNoFile;
    size_t slash = pending.path.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : pending.path.substr(0, slash);
    if (!folder.empty() && folders.count(folder) == 0) {
        failed_by(ErrorKind::no_such_file);
        return kNoFile;
    }
    if (locked_folders.count(folder) != 0) {
        failed_by(ErrorKind::permission_denied);
        return kNoFile;
    }
    // Made in the target's own folder. The leading dot keeps it out of list_folder, and the rising
    // number keeps the names on one host apart.
    pending.temporary = (folder.empty() ? "" : folder + "/") + ".untag-" + std::to_string(++pending_made_) + ".tmp";
    File& made = add_file(pending.temporary, "");
    made.written = clock.back();
    // Open to the owner alone until keep_access gives it its final bits.
    made.mode = 0600;
    pending.replaces = target.exists;
    return add_open_file(pending.temporary);
}

void
FakeHost::keep_access(HostFile file, const PendingOutput&, const OutputTarget& target)
{
    File* open = open_file(file);
    if (fails("keep_access") || open == nullptr)
        return;  // the file stays the user's alone
    if (!target.exists) {
        open->mode = kNewFileMode;
        return;
    }
    uint32_t mode = target.mode;
    if (may_set_owner)
        open->owner = target.owner;
    if (may_set_owner || groups_given.count(target.group) != 0)
        open->group = target.group;
    else
        mode &= ~070u;
    open->mode = mode;
}

Placing
FakeHost::place_pending(HostFile file, PendingOutput& pending)
{
    bool fault = fails("place_pending", pending.path);
    File* open = open_file(file);
    // The handle is closed whatever the outcome, so the caller must not use it again.
    if (open != nullptr)
        open_[static_cast<size_t>(file - kFirstHandle)].path.clear();
    // As a failed close: the text did not reach the file whole.
    Placing placed = fault || open == nullptr ? Placing::kNotWritten : Placing::kPlaced;
    auto standing = files.find(pending.path);
    // Left empty so that a text that was not written is reported as such, whatever stands at the
    // path.
    if (placed != Placing::kPlaced) {
    } else if (folders.count(pending.path) != 0) {
        placed = Placing::kFolder;
    } else if (standing != files.end() && (standing->second.symbolic_link ||
                                           standing->second.kind != FileKind::regular || standing->second.links != 1)) {
        placed = Placing::kLinkOrSpecial;
    } else if (refused_moves.count(pending.path) != 0) {
        failed_by(ErrorKind::permission_denied);
        // Returns before the erase below: the temporary file and its name in `pending` stay for
        // the caller to deal with.
        return Placing::kRefused;  // the new file keeps its name
    }
    // Copied before the erase, because `open` points into the temporary's entry. The index goes
    // along, so the path takes on the identity of the new file, as after a rename.
    if (placed == Placing::kPlaced)
        files[pending.path] = *open;
    files.erase(pending.temporary);
    pending.temporary.clear();
    return placed;
}

void
FakeHost::drop_pending(HostFile file, PendingOutput& pending)
{
    // Neither counted nor open to faults. The handle may be closed already; the temporary is
    // removed all the same.
    if (open_file(file) != nullptr)
        open_[static_cast<size_t>(file - kFirstHandle)].path.clear();
    files.erase(pending.temporary);
    pending.temporary.clear();
}

std::string
FakeHost::folder_clash(const std::string& path)
{
    // The first folder on the way that is missing, as map_dos_path walks.
    std::string found;
    size_t start = 0;
    for (size_t end = path.find('/'); end != std::string::npos; end = path.find('/', start)) {
        std::string name = path.substr(start, end - start);
        if (folders.count(found + name) == 0) {
            // Only a name that matches two or more folders is a clash. With "Web" and "web"
            // present, "WEB/a.htm" gives "Web, web", in the order of the set and without the
            // parent path.
            std::vector<std::string> others = folders_any_case(found, name);
            if (others.size() < 2)
                return {};
            std::string names;
            for (const std::string& other : others)
                names += (names.empty() ? "" : ", ") + other.substr(found.size());
            return names;
        }
        found += name + '/';
        start = end + 1;
    }
    return {};
}

long long
FakeHost::clock_seconds()
{
    // A clock cannot fail; counted all the same, as a call of the run.
    fails("clock_seconds");
    // With a clock of {10, 20} the readings are 10, 20, 20.
    long long now = clock[std::min(clock_readings_, clock.size() - 1)];
    ++clock_readings_;
    return now;
}

void
FakeHost::console_read(char* line, size_t size)
{
    line[0] = 0;
    // Works like fgets: a size of 1 leaves room for the ending zero only, so nothing is taken from
    // `typed`, and at its end the line is empty.
    if (size < 2 || typed_read_ >= typed.size())
        return;
    size_t n = 0;
    // Takes at most size - 1 characters and keeps the line feed. "yes\nno" read with size 3 gives
    // "ye", then "s\n", then "no".
    while (n + 1 < size && typed_read_ < typed.size()) {
        char ch = typed[typed_read_++];
        line[n++] = ch;
        if (ch == '\n')
            break;
    }
    line[n] = 0;
}

bool
FakeHost::open_closed_standard_streams()
{
    return !fails("open_closed_standard_streams") && null_device_opens;
}

void
open_fake_input(FakeHost& host, TextInput& in, const std::string& bytes, size_t chunk, const std::string& name)
{
    // The chunk is set before the opening, so that it holds from the first read on.
    host.add_file(name, bytes).read_chunk = chunk;
    open_input(in, host, name.c_str());
}

void
open_fake_output(FakeHost& host, TextOutput& out, const std::string& name)
{
    open_output(out, host, name.c_str());
    // Needed because the host's open_output leaves the bytes of an existing file in place.
    truncate_output(out);
}

HostRun
run_on_host(FakeHost& host, const std::vector<std::string>& args)
{
    std::vector<std::string> words = {"untag"};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers are taken only once `words` is complete, since its growth would move the
    // strings. The null pointer at the end is not in the count: two arguments give a count of 3
    // and four pointers.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    reset_run_state();
    HostRun run;
    run.status = run_untag(host, static_cast<int>(words.size()), argv.data());
    reset_run_state();
    // The host's console strings only grow, so a second run on the same host also returns the text
    // of the first, unless the test clears them.
    run.out = host.out;
    run.err = host.err;
    return run;
}

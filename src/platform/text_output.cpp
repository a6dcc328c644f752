// The text output: LF written as CR LF, full buffers handed to the host.
#include <cstring>

#include "untag/text_stream.h"
#include "write_behind.h"

namespace {

// Drops the CR that the buffer holds before each LF; the new size.  Every
// LF of the text gets its CR in the same buffer, so each is found there.
size_t
drop_cr_before_lf(unsigned char* data, size_t size)
{
    const unsigned char* end = data + size;
    const unsigned char* from = data;
    unsigned char* to = data;
    // Each stretch up to an LF moves down by the CRs dropped so far. For "ab CR LF cd CR LF", 8
    // bytes, the LFs land at 2 and 5 and the new size is 6. The stretches can overlap their new
    // places, hence memmove.
    while (const void* found = std::memchr(from, kLf, static_cast<size_t>(end - from))) {
        const unsigned char* lf = static_cast<const unsigned char*>(found);
        size_t n = static_cast<size_t>(lf - from);
        std::memmove(to, from, n);
        to += n;
        if (to != data && to[-1] == kCr)
            --to;
        *to++ = kLf;
        from = lf + 1;
    }
    size_t rest = static_cast<size_t>(end - from);
    std::memmove(to, from, rest);
    return static_cast<size_t>(to + rest - data);
}

// The bytes of the buffer as they go to the file.
void
finish_buffer(TextOutput& out)
{
    // Must run once for each filling of the buffer: a text's own CR before an LF stands as CR CR
    // LF, and a second pass would drop that CR too.
    if (out.lf_line_ends)
        out.used = drop_cr_before_lf(out.buffer, out.used);
}

void
write_raw(TextOutput& out, const unsigned char* data, size_t size)
{
    if (out.bad)
        return;
    if (out.sink != nullptr) {
        if (!out.sink->write_bytes(data, size))
            fail_output(out, out.sink->write_failure());
    } else if (!out.host->write(out.file, data, size)) {
        fail_output(out, because(out.host->last_error()));
    }
}

// Keeps an output file open only when it is a file of its own: a regular
// file with a single link.  Its identity goes to `identity`.
OutputOpening
check_output_file(DosHost& host, HostFile file, FileIdentity& identity)
{
    OpenFileFacts facts;
    OutputOpening found = OutputOpening::kOpened;
    if (!host.file_facts(file, facts) || facts.kind == FileKind::folder)
        found = OutputOpening::kFailed;
    else if (facts.kind != FileKind::regular || facts.links != 1)
        found = OutputOpening::kLinkOrSpecial;
    // A refused file is closed here, so the caller must not close it again.
    if (found != OutputOpening::kOpened) {
        host.close(file);  // nothing was written: how the close went does not matter
        return found;
    }
    identity = facts.identity;
    return found;
}

void
take_open_file(TextOutput& out, DosHost& host, HostFile file)
{
    // Called only after the checks have passed. The host is kept by pointer and must outlive the
    // open output.
    out.host = &host;
    out.file = file;
    out.sink = nullptr;
    out.is_open = true;
    out.used = 0;
    out.buffers_passed = 0;
}

// Opens the file that was inspected at `path`, to be written in place:
// kNoFile when it is no longer that file, or cannot be opened or emptied
// (the reason then in `why` where the host gave one).
HostFile
open_inspected_file(DosHost& host, const std::string& path, const OutputTarget& target, Reason& why)
{
    HostFile file = kNoFile;
    FileIdentity identity;
    if (host.open_output(path, file) != OutputOpening::kOpened ||
        check_output_file(host, file, identity) != OutputOpening::kOpened)
        return kNoFile;
    if (identity != target.identity) {
        host.close(file);  // nothing was written: how the close went does not matter
        return kNoFile;
    }
    if (!host.truncate(file)) {
        why = because(host.last_error());
        host.close(file);
        return kNoFile;
    }
    return file;
}

// The text of a replacement goes into the file itself: a folder that takes
// no new file, and a file there that may be written.  Only the file that
// was inspected is written, emptied once it is open.
bool
open_in_place(TextOutput& out, DosHost& host, const OutputTarget& target)
{
    HostFile file = open_inspected_file(host, out.pending.path, target, out.failure);
    if (file == kNoFile)
        return false;
    out.identity = target.identity;
    take_open_file(out, host, file);
    return true;
}

// Copies every byte of `from` to `to` through `buffer`; false when a read
// or a write fails.
bool
copy_file_bytes(DosHost& host, HostFile from, HostFile to, unsigned char* buffer, size_t size)
{
    for (;;) {
        long n = host.read(from, buffer, size);
        if (n <= 0)
            return n == 0;
        if (!host.write(to, buffer, static_cast<size_t>(n)))
            return false;
    }
}

// The host refused to move the complete new text into place (a sticky
// folder, whose rules let only a file's owner replace it): where the file
// there may be written, the text is copied into it, as where the folder
// takes no new file.  The new file goes in any case.
Placing
copy_into_place(TextOutput& out)
{
    DosHost& host = *out.host;
    Reason refused = because(host.last_error());
    HostFile text = kNoFile;
    HostFile file = kNoFile;
    if (out.target.exists && out.target.writable) {
        text = host.open_input(out.pending.temporary);
        if (text != kNoFile)
            file = open_inspected_file(host, out.pending.path, out.target, refused);
    }
    if (file == kNoFile) {
        if (text != kNoFile)
            host.close(text);
        host.drop_pending(kNoFile, out.pending);
        out.failure = refused;
        return Placing::kFailed;
    }
    bool copied = copy_file_bytes(host, text, file, out.own, sizeof out.own);
    if (!copied)
        out.failure = because(host.last_error());
    host.close(text);  // only read: how the close went does not matter
    if (!host.close(file) && copied) {
        copied = false;
        out.failure = because(host.last_error());
    }
    host.drop_pending(kNoFile, out.pending);
    out.identity = out.target.identity;
    return copied ? Placing::kPlaced : Placing::kNotWritten;
}

}  // namespace

TextOutput::~TextOutput()
{
    // A replacement still open takes its place here, unless a write failed. The result is lost, so
    // a caller that needs it closes first.
    close_output(*this);
}

void
fail_output(TextOutput& out, const Reason& why)
{
    out.bad = true;
    out.failure = why;
    bool gone = why.error.kind == ErrorKind::broken_pipe;
    if (gone && out.standard_stream && out.sink == nullptr && out.host != nullptr)
        out.host->end_for_gone_reader();
}

OutputOpening
open_output(TextOutput& out, DosHost& host, const char* dos_path)
{
    return open_host_output(out, host, host.map_dos_path(dos_path));
}

OutputOpening
open_host_output(TextOutput& out, DosHost& host, const std::string& host_path)
{
    // The output already open stays open and untouched; only `fail` tells of the refused call.
    if (out.is_open) {
        out.fail = true;
        return OutputOpening::kFailed;
    }
    HostFile file = kNoFile;
    OutputOpening found = host.open_output(host_path, file);
    if (found == OutputOpening::kOpened)
        found = check_output_file(host, file, out.identity);
    // A link or special file does not set `fail`: the caller learns of it from the result alone
    // and may choose another way.
    if (found == OutputOpening::kFailed)
        out.fail = true;
    if (found != OutputOpening::kOpened)
        return found;
    take_open_file(out, host, file);
    return found;
}

OutputOpening
inspect_output(DosHost& host, const std::string& host_path, OutputTarget& target, Reason& why)
{
    target = OutputTarget{};
    if (!host.inspect_output(host_path, target)) {
        why = because(host.last_error());
        return OutputOpening::kFailed;
    }
    // Nothing is opened by this function: kOpened means that the path is free or holds a file that
    // may be replaced.
    if (!target.exists)
        return OutputOpening::kOpened;
    if (target.kind == FileKind::folder) {
        why = because(Rule::is_a_folder);
        return OutputOpening::kFailed;
    }
    if (target.kind != FileKind::regular || target.links != 1)
        return OutputOpening::kLinkOrSpecial;
    if (!target.writable) {
        // The reason is the host's last error, so no other host call may come between the
        // inspection and this line.
        why = because(host.last_error());
        return OutputOpening::kFailed;
    }
    return OutputOpening::kOpened;
}

bool
open_replacement(TextOutput& out, DosHost& host, const std::string& host_path, const OutputTarget& target)
{
    if (out.is_open) {
        out.fail = true;
        return false;
    }
    out.pending = PendingOutput{host_path, {}, false};
    out.target = target;
    out.placing = Placing::kPlaced;
    HostFile file = host.create_pending(out.pending, target);
    if (file == kNoFile) {
        out.failure = because(host.last_error());
        bool folder_refused = out.failure.error.kind == ErrorKind::permission_denied;
        if (folder_refused && target.exists && open_in_place(out, host, target)) {
            out.failure = Reason{};  // the refusal is no reason for a later failure
            return true;
        }
        out.fail = true;
        return false;
    }
    OpenFileFacts facts;
    if (!host.file_facts(file, facts)) {
        out.failure = because(host.last_error());
        host.drop_pending(file, out.pending);
        out.fail = true;
        return false;
    }
    // Before any byte: until then the file is the user's alone.
    host.keep_access(file, out.pending, target);
    out.identity = facts.identity;
    out.replacing = true;
    take_open_file(out, host, file);
    return true;
}

bool
open_standard_output(TextOutput& out, DosHost& host)
{
    HostFile file = host.standard_output();
    if (out.is_open || file == kNoFile) {
        out.fail = true;
        return false;
    }
    take_open_file(out, host, file);
    // Makes close_output flush the stream but leave its descriptor open.
    out.standard_stream = true;
    return true;
}

bool
open_sink_output(TextOutput& out, ByteSink& sink)
{
    if (out.is_open) {
        out.fail = true;
        return false;
    }
    out.host = nullptr;
    out.file = kNoFile;
    out.sink = &sink;
    out.is_open = true;
    out.used = 0;
    out.buffers_passed = 0;
    // A sink has no host or file to close; this flag keeps close_output from calling close_file,
    // which would use the null host.
    out.standard_stream = true;
    return true;
}

bool
truncate_output(TextOutput& out)
{
    if (!out.is_open || out.host->truncate(out.file))
        return true;
    out.fail = true;
    return false;
}

void
write_output(TextOutput& out, const unsigned char* data, size_t size)
{
    const unsigned char* end = data + size;
    while (data != end) {
        // Room for a CR LF pair is needed on each turn, so that a pair is never split between
        // buffers; finish_buffer relies on that. With a buffer of 10 and 7 used, `room` is 2: "a
        // LF" copies one byte, and the pair fills places 8 and 9.
        if (out.used > TextOutput::kBufferSize - 2)
            pass_output_on(out);
        // Up to the next LF, or as far as the buffer takes.
        size_t room = TextOutput::kBufferSize - 1 - out.used;
        size_t n = static_cast<size_t>(end - data) < room ? static_cast<size_t>(end - data) : room;
        const void* lf = std::memchr(data, kLf, n);
        if (lf != nullptr)
            n = static_cast<size_t>(static_cast<const unsigned char*>(lf) - data);
        std::memcpy(out.buffer + out.used, data, n);
        out.used += n;
        data += n;
        if (lf != nullptr) {
            out.buffer[out.used++] = kCr;
            out.buffer[out.used++] = kLf;
            ++data;
        }
    }
}

void
write_output_bytes(TextOutput& out, const unsigned char* data, size_t size)
{
    while (size != 0) {
        // Bytes go in unchanged, up to the last place. A buffer that has just become full waits
        // until more bytes come or the output is flushed.
        if (out.used == TextOutput::kBufferSize)
            pass_output_on(out);
        size_t room = TextOutput::kBufferSize - out.used;
        size_t n = size < room ? size : room;
        std::memcpy(out.buffer + out.used, data, n);
        out.used += n;
        data += n;
        size -= n;
    }
}

void
pass_output_on(TextOutput& out)
{
    finish_buffer(out);
    // A sink is written directly; a host file goes to write_behind first, and is written here when
    // that declines.
    if (out.used != 0 && out.is_open && (out.sink != nullptr || !write_behind(out)))
        write_raw(out, out.buffer, out.used);
    out.used = 0;
}

void
write_output_raw(TextOutput& out, const unsigned char* data, size_t size)
{
    write_raw(out, data, size);
}

void
flush_output(TextOutput& out)
{
    // Earlier buffers have to be written before this one, or the text would reach the file out of
    // order.
    if (out.behind != nullptr)
        wait_for_write_behind(out);
    finish_buffer(out);
    if (out.used != 0 && out.is_open)
        write_raw(out, out.buffer, out.used);
    out.used = 0;
}

namespace {

Placing
close_file(TextOutput& out)
{
    if (!out.replacing)
        return out.host->close(out.file) ? Placing::kPlaced : Placing::kNotWritten;
    out.replacing = false;
    if (out.bad) {
        out.host->drop_pending(out.file, out.pending);
        return Placing::kNotWritten;
    }
    Placing placed = out.host->place_pending(out.file, out.pending);
    return placed == Placing::kRefused ? copy_into_place(out) : placed;
}

}  // namespace

bool
close_output(TextOutput& out)
{
    if (!out.is_open)
        return true;
    flush_output(out);
    stop_write_behind(out);
    out.placing = out.standard_stream ? Placing::kPlaced : close_file(out);
    bool closed = out.placing == Placing::kPlaced;
    if (!closed) {
        out.fail = true;
        if (!out.failure.known())
            out.failure = because(out.host->last_error());
    }
    out.file = kNoFile;
    out.sink = nullptr;
    out.is_open = false;
    out.standard_stream = false;
    return closed;
}

void
reset_output(TextOutput& out)
{
    close_output(out);
    out.fail = false;
    out.bad = false;
    out.failure = Reason{};
    out.lf_line_ends = false;
    out.identity = FileIdentity{};
    out.placing = Placing::kPlaced;
    out.used = 0;
    out.buffers_passed = 0;
}

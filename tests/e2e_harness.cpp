/*
 * Gives each test a fresh scratch folder, starts the program there as a child process, and
 * collects its output, exit status and peak memory. Every run passes through start_in, which forks
 * the child with pipes for its console, and then finish, which drains those pipes and reaps the
 * child; run, run_in and run_shell do both in one call. The pipe ends and the start time are kept
 * in the fixture between the two steps, so a started run must be finished before the next one
 * starts. The public settings are read at start_in, except the hang and console limits, which
 * finish reads.
 */
#include "e2e_harness.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <poll.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The user and group "nobody".
constexpr uid_t kNobody = 65534;

std::string
slurp(const std::string& path)
{
    // A file that cannot be opened reads as an empty string, so a caller that must tell missing
    // from empty asks `exists` as well.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void
spill(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void
remove_tree(const std::string& path)
{
    // The single quotes keep the shell from splitting or expanding the path, which itself must
    // hold no single quote.
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << path;
}

std::string
binary_path()
{
    const char* chosen = std::getenv("UNTAG_TEST_BINARY");
    // A variable set to nothing counts as unset.
    return chosen != nullptr && *chosen != 0 ? chosen : UNTAG_BINARY;
}

std::vector<std::string>
runner_words()
{
    std::vector<std::string> words;
    const char* runner = std::getenv("UNTAG_TEST_RUNNER");
    if (runner == nullptr)
        return words;
    // Splits at white space only, with no quoting: "wine -x" gives two words, and a runner's path
    // cannot contain a space.
    std::istringstream split(runner);
    for (std::string word; split >> word;)
        words.push_back(word);
    return words;
}

// Reads both pipes until their writers have closed them, then closes them;
// the first is closed once `out_limit` bytes have come through it, as
// `| head -c N` closes a pipe.  Past `deadline` (when it is not the clock's
// zero) `child` is killed, and false tells so.
bool
read_until_closed(int out_fd, int err_fd, std::string& out, std::string& err, pid_t child,
                  std::chrono::steady_clock::time_point deadline, size_t out_limit)
{
    // poll skips entries with a negative descriptor. A closed end is therefore marked -1 below,
    // and a run that never got its pipes (-1, -1) leaves the loop at once.
    struct pollfd ends[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* texts[2] = {&out, &err};
    int open_ends = 0;
    for (const pollfd& end : ends)
        open_ends += end.fd >= 0;
    bool in_time = true;
    char block[4096];
    while (open_ends != 0) {
        // -1 waits without limit: the case with no deadline, and also after the kill, when only
        // the closing of the pipes is awaited.
        int wait_ms = -1;
        if (in_time && deadline != std::chrono::steady_clock::time_point{}) {
            auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // A deadline already past must give 0, since a negative timeout would make poll wait
            // for ever.
            wait_ms = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        int ready = ::poll(ends, 2, wait_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            ADD_FAILURE() << "poll failed on the console pipes";
            break;
        }
        if (ready == 0) {
            // The pipes close once the killed run is gone.
            ::kill(child, SIGKILL);
            in_time = false;
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (ends[i].fd < 0 || ends[i].revents == 0)
                continue;
            // Never reads past the limit: with a limit of 5000, a first full block of 4096 leaves
            // room for 904.
            size_t room = i == 0 ? std::min(sizeof block, out_limit - out.size()) : sizeof block;
            ssize_t n = ::read(ends[i].fd, block, room);
            if (n > 0)
                texts[i]->append(block, static_cast<size_t>(n));
            // Falling through means end of file, a read error, or standard output having reached
            // its limit.
            if (n > 0 && (i != 0 || out.size() < out_limit))
                continue;
            // A read interrupted by a signal leaves the pipe open for the next round.
            if (n >= 0 || errno != EINTR) {
                ::close(ends[i].fd);
                ends[i].fd = -1;
                --open_ends;
            }
        }
    }
    // Ends are still open here only when poll failed and broke the loop.
    for (const pollfd& end : ends) {
        if (end.fd >= 0)
            ::close(end.fd);
    }
    return in_time;
}

}  // namespace

namespace {

bool
tool_writes_files()
{
#if defined(__SANITIZE_THREAD__)
    return true;
#else
    const char* set = std::getenv("UNTAG_TEST_TOOL_WRITES_FILES");
    return set != nullptr && *set != 0;
#endif
}

}  // namespace

// For root, tries a real run as nobody, because dropping the privileges may be refused or the
// binary may be out of that user's reach; either way the probe lacks the expected status and text.
// The setting is switched off again afterwards, so the test turns it on itself.
bool
EndToEnd::can_run_unprivileged()
{
    if (::geteuid() != 0)
        return true;
    // The folder is the root's: opened to everyone for the runs as nobody.
    if (::chmod(scratch_.c_str(), 0755) != 0 || ::chmod(dir.c_str(), 0777) != 0)
        return false;
    unprivileged = true;
    RunResult probe = run({"/?"});
    unprivileged = false;
    return probe.status == 1 && probe.out.find("untag") != std::string::npos;
}

bool
under_runner()
{
    const char* runner = std::getenv("UNTAG_TEST_RUNNER");
    return runner != nullptr && *runner != 0;
}

void
EndToEnd::SetUp()
{
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char base[] = "/tmp/untag-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    scratch_ = base;
    // A level below the scratch folder, so that the standard input file never shows up in
    // `listing` or matches a test's wildcard.
    dir = scratch_ + "/work";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
}

void
EndToEnd::TearDown()
{
    for (const auto& [name, bytes] : inputs_) {
        // Checked apart from the bytes, because a removed empty input would read back as equal.
        EXPECT_TRUE(exists(name)) << "input " << name << " was removed";
        EXPECT_TRUE(read_file(name) == bytes) << "input " << name << " was changed";
    }
    remove_tree(scratch_);
}

void
EndToEnd::write_input(const std::string& name, const std::string& bytes)
{
    write_file(name, bytes);
    inputs_[name] = bytes;
}

void
EndToEnd::write_file(const std::string& name, const std::string& bytes)
{
    std::string path = dir + "/" + name;
    // Makes each parent folder in turn: "a/b/c.htm" makes "a", then "a/b". The result of mkdir is
    // ignored, since the folder may already exist.
    for (size_t slash = path.find('/', dir.size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), 0755);
    spill(path, bytes);
}

std::string
EndToEnd::read_file(const std::string& name) const
{
    return slurp(dir + "/" + name);
}

bool
EndToEnd::exists(const std::string& name) const
{
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link exists too.
    return ::lstat((dir + "/" + name).c_str(), &info) == 0;
}

void
EndToEnd::set_age(const std::string& name, long long seconds_from_now)
{
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    struct timeval times[2];
    // Access and modification time both get this value, in whole seconds; -3600 makes the file an
    // hour old.
    times[0].tv_sec = now.tv_sec + seconds_from_now;
    times[0].tv_usec = 0;
    times[1] = times[0];
    ASSERT_EQ(::utimes((dir + "/" + name).c_str(), times), 0);
}

std::vector<std::string>
EndToEnd::listing() const
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (struct dirent* entry = ::readdir(d)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.push_back(entry->d_name);
        }
        ::closedir(d);
    }
    // readdir promises no order, and tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}

void
EndToEnd::forget_input(const std::string& name)
{
    inputs_.erase(name);
}

void
EndToEnd::make_symlink(const std::string& name, const std::string& target)
{
    ASSERT_EQ(::symlink(target.c_str(), (dir + "/" + name).c_str()), 0) << name;
}

RunResult
EndToEnd::run(const std::vector<std::string>& args, const std::string& input)
{
    return run_in("", args, input);
}

RunResult
EndToEnd::run_in(const std::string& folder, const std::vector<std::string>& args, const std::string& input)
{
    return finish(start_in(folder, args, input));
}

pid_t
EndToEnd::start(const std::vector<std::string>& args, const std::string& input)
{
    return start_in("", args, input);
}

RunResult
EndToEnd::run_shell(const std::string& script, const std::string& input)
{
    std::string command;
    for (const std::string& word : runner_words())
        command += word + ' ';
    // One string of words parted by spaces, so a script must leave $UNTAG unquoted for the shell
    // to split it into runner and binary.
    environment["UNTAG"] = command + binary_path();
    RunResult result = finish(start_in("", {"/bin/sh", "-c", script}, input, true));
    // Later runs must not inherit it; a value the test had set under this name is lost as well.
    environment.erase("UNTAG");
    return result;
}

pid_t
EndToEnd::start_in(const std::string& folder, const std::vector<std::string>& args, const std::string& input,
                   bool as_given)
{
    std::string work = folder.empty() ? dir : dir + "/" + folder;
    // Standard input is a regular file, so the child meets its end after the text. Each start
    // overwrites the same file.
    std::string in_path = scratch_ + "/stdin";
    spill(in_path, input);
    if (!standard_input_path.empty())
        in_path = dir + "/" + standard_input_path;

    std::vector<std::string> words;
    if (!as_given) {
        words = runner_words();
        words.push_back(binary_path());
    }
    words.insert(words.end(), args.begin(), args.end());
    // The pointers lead into the strings of `words`, which must not change or go away before the
    // exec.
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    // The console goes through pipes, which no file size limit cuts short.
    int out[2];
    int err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0) {
        ADD_FAILURE() << "no pipes for the console";
        return -1;
    }
    pid_t child = ::fork();
    if (child == 0) {
        // Opened before the privileges are dropped. Any setup step that fails ends the child with
        // 127, the status a shell gives for a command it cannot find.
        int in = ::open(in_path.c_str(), O_RDONLY);
        if (in < 0 || ::chdir(work.c_str()) != 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // If the child kept a copy of a read end, the pipe would stay open after the harness
        // closed its own, and a write past `console_read_limit` would not fail. Descriptors up to
        // 2 are spared as the standard streams.
        for (int fd : {in, out[0], out[1], err[0], err[1]}) {
            if (fd > 2)
                ::close(fd);
        }
        for (int fd : closed_streams)
            ::close(fd);
        // The signals as a user's shell leaves them: the binary itself must
        // keep a closed pipe or a file-size limit from ending it.
        for (int signal_number : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP})
            ::signal(signal_number, SIG_DFL);
        // A tool around the program that writes files of its own (the
        // thread sanitizer's runtime before main, valgrind its log) would be
        // ended by a file-size limit: there the signal stays ignored, and
        // the program's own handling of it is left untested.
        if (file_size_limit >= 0 && tool_writes_files())
            ::signal(SIGXFSZ, SIG_IGN);
        if (file_size_limit >= 0) {
            struct rlimit limit {};
            // Lowering the hard limit too keeps an unprivileged program from raising it again.
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(file_size_limit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        // Set in the child only, so the test's own environment stays as it was.
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        // The groups go first: once setuid has given up root, they could no longer be changed.
        if (unprivileged && ::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(127);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // The hang limit counts from here, not from the call to `finish`.
    started_at_ = std::chrono::steady_clock::now();
    out_from_child_ = out[0];
    err_from_child_ = err[0];
    if (child < 0)
        ADD_FAILURE() << "could not start " << binary_path();
    return child;
}

bool
EndToEnd::has_ended(pid_t child)
{
    // Zeroed because waitid, under WNOHANG, reports a child still running by success with si_pid
    // 0.
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, so that `finish` can still collect its status. An
    // error counts as ended, which lets a polling loop stop.
    if (::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return true;
    return info.si_pid == child;
}

RunResult
EndToEnd::finish(pid_t child)
{
    RunResult result;
    auto deadline = hang_limit_seconds == 0 ? std::chrono::steady_clock::time_point{}
                                            : started_at_ + std::chrono::seconds(hang_limit_seconds);
    // The pipes are drained before the wait: a child blocked on a full pipe would never end.
    if (!read_until_closed(out_from_child_, err_from_child_, result.out, result.err, child, deadline,
                           console_read_limit))
        ADD_FAILURE() << "the run hung and was killed after " << hang_limit_seconds << " seconds";
    out_from_child_ = err_from_child_ = -1;
    int status = 0;
    struct rusage usage {};
    // wait4 gives the resource usage of this one child, not a total over all earlier runs.
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
        ADD_FAILURE() << "could not run " << binary_path();
        return result;
    }
    // A death by signal is told as a shell tells it: SIGKILL, 9, gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.peak_kb = usage.ru_maxrss;
    return result;
}

std::string
created(const std::string& output_name)
{
    return "working...\nCreated ascii file " + output_name + "\n";
}

std::string
created_in_turn(const std::vector<std::string>& output_names)
{
    std::string lines;
    // The "working..." line comes again for each name, and an empty list gives an empty string.
    for (const std::string& name : output_names)
        lines += created(name);
    return lines;
}

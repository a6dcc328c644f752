// Runs the real untag binary in a temporary folder for end-to-end tests.
//
// The binary is the one this build made, unless UNTAG_TEST_BINARY names
// another; UNTAG_TEST_RUNNER (for example "wine") is put in front of it.
// UNTAG_TEST_TOOL_WRITES_FILES says that a tool around every process
// (valgrind) writes files of its own, which a file-size limit must not end.
// Every input file a test writes with `write_input` is checked to be byte
// for byte unchanged when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// True when the binary runs through UNTAG_TEST_RUNNER (wine for the Windows
// build).  That binary follows its own host's path rules, and the Linux
// links and devices a test makes mean nothing to it: such tests skip.
bool under_runner();

// The reason lines that follow an error message.
inline const std::string kNoMatch = "  no file or folder matches\n";
// Typed at the prompt, and among the command-line arguments.
inline const std::string kNoSpec = "  no file specification was given\n";
inline const std::string kNoSpecGiven = "  no file specification was given: name the pages, or - for standard input\n";
inline const std::string kTooLong = "  the path is longer than 79 characters\n";

// The console lines of one converted match, and of several in turn.
std::string created(const std::string& output_name);
std::string created_in_turn(const std::vector<std::string>& output_names);

struct RunResult {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
    // The largest resident set the run's process had, in kilobytes (of the
    // runner's process when there is one).
    long peak_kb = -1;
};

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a file in the folder and remembers it as an input.
    void write_input(const std::string& name, const std::string& bytes);
    // Writes a file that the run may change or remove.
    void write_file(const std::string& name, const std::string& bytes);
    std::string read_file(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Sets a file's modification time, seconds relative to now.
    void set_age(const std::string& name, long long seconds_from_now);
    // The names in the folder, sorted.
    std::vector<std::string> listing() const;
    // Runs untag in the folder with `args`; `input` goes to its standard
    // input, which is closed after it.
    RunResult run(const std::vector<std::string>& args, const std::string& input = "");
    // Runs `script` with /bin/sh in the folder, as a user's shell would:
    // $UNTAG in it is the command that runs untag (the runner, then the
    // binary), for the shell to expand globs or find to hand names to.
    RunResult run_shell(const std::string& script, const std::string& input = "");
    // The same, run from `folder`, a folder inside the test's folder.
    RunResult run_in(const std::string& folder, const std::vector<std::string>& args, const std::string& input = "");
    // Starts untag in the folder as `run` does and returns at once, for a
    // test that changes the folder while the run goes on.  The console
    // waits in pipes until `finish`: a started run that writes more than
    // they hold (64 KiB) waits too.
    pid_t start(const std::vector<std::string>& args, const std::string& input = "");
    // True once a started run has ended; `finish` still collects it.
    bool has_ended(pid_t child);
    // Waits for a started run and gives its result.
    RunResult finish(pid_t child);
    // Makes `name` a symbolic link to `target` (a host-only feature).
    void make_symlink(const std::string& name, const std::string& target);
    // Stops checking a file that the test means to change or remove.
    void forget_input(const std::string& name);

    std::string dir;  // the test's folder, absolute
    // The largest file the next runs may write (RLIMIT_FSIZE, bytes; -1 for
    // no limit): a write past it fails as on a full disk.
    long long file_size_limit = -1;
    // Variables set in the environment of the next runs, over the test's own.
    std::map<std::string, std::string> environment;
    // When set, the next runs read this path (inside the test's folder)
    // as standard input, in place of the text given to `run`.
    std::string standard_input_path;
    // Standard streams (0, 1, 2) that the next runs start with closed.
    std::vector<int> closed_streams;
    // Standard output is read up to this many bytes, then its pipe is
    // closed, as `untag ... | head -c N` closes it.
    size_t console_read_limit = std::string::npos;
    // The next runs go as the unprivileged user "nobody" when the tests run
    // as root, for whom permissions block nothing; the test's folder is
    // then open to every user.  See can_run_unprivileged.
    bool unprivileged = false;
    // True when the runs can be made without privileges: the tests run as
    // another user than root, or as root on a host that lets them drop it.
    bool can_run_unprivileged();
    // When not 0, a run still going this many seconds after its start is
    // killed (SIGKILL, status 137) and the test fails, rather than waits for
    // ever.
    unsigned hang_limit_seconds = 0;

private:
    // `as_given`: `args` is the whole command, without the runner and the
    // binary in front.
    pid_t start_in(const std::string& folder, const std::vector<std::string>& args, const std::string& input,
                   bool as_given = false);

    std::string scratch_;  // standard input lives here, outside `dir`
    // The console of the run started last, read by `finish`.
    int out_from_child_ = -1;
    int err_from_child_ = -1;
    std::chrono::steady_clock::time_point started_at_;
    std::map<std::string, std::string> inputs_;
};

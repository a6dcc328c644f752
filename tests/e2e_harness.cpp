#include "e2e_harness.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string
slurp(const std::string& path)
{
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
    std::string command = "rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << "could not remove " << path;
}

std::string
binary_path()
{
    const char* chosen = std::getenv("UNTAG_TEST_BINARY");
    return chosen != nullptr && *chosen != 0 ? chosen : UNTAG_BINARY;
}

std::vector<std::string>
runner_words()
{
    std::vector<std::string> words;
    const char* runner = std::getenv("UNTAG_TEST_RUNNER");
    if (runner == nullptr)
        return words;
    std::istringstream split(runner);
    for (std::string word; split >> word;)
        words.push_back(word);
    return words;
}

}  // namespace

bool
under_runner()
{
    const char* runner = std::getenv("UNTAG_TEST_RUNNER");
    return runner != nullptr && *runner != 0;
}

void
EndToEnd::SetUp()
{
    char base[] = "/tmp/untag-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(base), nullptr);
    scratch_ = base;
    dir = scratch_ + "/work";
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
}

void
EndToEnd::TearDown()
{
    for (const auto& [name, bytes] : inputs_) {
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
    for (size_t slash = path.find('/', dir.size() + 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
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
    return ::lstat((dir + "/" + name).c_str(), &info) == 0;
}

void
EndToEnd::set_age(const std::string& name, long long seconds_from_now)
{
    struct timeval now;
    ::gettimeofday(&now, nullptr);
    struct timeval times[2];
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
EndToEnd::run_in(const std::string& folder, const std::vector<std::string>& args,
                 const std::string& input)
{
    std::string work = folder.empty() ? dir : dir + "/" + folder;
    std::string in_path = scratch_ + "/stdin";
    std::string out_path = scratch_ + "/stdout";
    std::string err_path = scratch_ + "/stderr";
    spill(in_path, input);

    std::vector<std::string> words = runner_words();
    words.push_back(binary_path());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    RunResult result;
    pid_t child = ::fork();
    if (child == 0) {
        int in = ::open(in_path.c_str(), O_RDONLY);
        int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0 || ::chdir(work.c_str()) != 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        if (file_size_limit > 0) {
            // Ignored, the signal leaves the failed write to report EFBIG.
            ::signal(SIGXFSZ, SIG_IGN);
            struct rlimit limit {};
            limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(file_size_limit);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(127);
        }
        for (const auto& [name, value] : environment)
            ::setenv(name.c_str(), value.c_str(), 1);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "could not run " << binary_path();
        return result;
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = slurp(out_path);
    result.err = slurp(err_path);
    return result;
}

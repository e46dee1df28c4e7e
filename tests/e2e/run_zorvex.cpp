/*
 * Runs the programs under test as child processes inside throwaway directories and hands back
 * their output, exit status or fatal signal. The public run functions differ mostly in the
 * Child_Setting they pass to run_child, which forks, collects stdout and stderr through two pipes
 * and reaps the child. The terminal variant has its own loop over a pseudo-terminal but shares
 * exec_in, which prepares directory and environment just before the exec. Both loops kill a child
 * that is still running after 60 seconds. The remaining helpers read and write scratch files,
 * filter reports for comparison and cut example scenes out of the language guide.
 */
#include "e2e/run_zorvex.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorvex_e2e {

Scratch_Dir::Scratch_Dir()
{
    // mkdtemp overwrites the six X characters in place, so the string must be writable and is
    // stored only after the call.
    std::string pattern = (std::filesystem::temp_directory_path() / "zorvex-e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

// Counts direct entries, subdirectories included, without descending into them.
std::size_t Scratch_Dir::file_count() const
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(path_)) ++count;
    return count;
}

Scratch_Dir::~Scratch_Dir()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void Scratch_Dir::write(const std::string& name, const std::string& contents) const
{
    std::ofstream out(file(name), std::ios::binary);
    out << contents;
}

// A missing file reads as an empty string, just like an empty one; exists() tells the two apart.
std::string Scratch_Dir::read(const std::string& name) const
{
    std::ifstream in(file(name), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Scratch_Dir::exists(const std::string& name) const
{
    return std::filesystem::exists(file(name));
}

std::string fixture(const std::string& name)
{
    return std::string(ZORVEX_FIXTURES_DIR) + "/" + name;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Drops the lines that may differ between equal renders. A "Rendering Time" line also takes the
// last kept line before it: A, B, "Rendering Time" leaves only A. Each kept line ends in a
// newline, even if the last one had none.
std::string report_of(const std::string& out)
{
    std::istringstream lines(out);
    std::vector<std::string> kept;
    for (std::string line; std::getline(lines, line);) {
        if (contains(line, "Options in effect")) continue;
        if (contains(line, "Rendering Time")) {
            if (!kept.empty()) kept.pop_back();
            continue;
        }
        kept.push_back(line);
    }
    std::string text;
    for (const std::string& line : kept) text += line + "\n";
    return text;
}

namespace {

// Reads until end of file or an error. On a non-blocking descriptor an empty pipe counts as an
// error, so the call returns at once; on a blocking one it would wait for the child.
void drain(int fd, std::string& into)
{
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) into.append(buffer, static_cast<size_t>(n));
}

// What the child runs in besides its arguments.
struct Child_Setting {
    // Null removes the variable, so a value in the caller's environment cannot influence the run.
    const char* env_zorvexopt = nullptr;
    // Zero sets no limit.
    unsigned long address_space_bytes = 0;
    const char* locale = "C";  // LC_ALL: the code page bytes unless a test asks otherwise
};

// In the child: the scratch directory, ZORVEXOPT, LC_ALL and ZORVEX, then the program.
[[noreturn]] void exec_in(const std::string& binary, const Scratch_Dir& dir,
                          const std::vector<std::string>& args, const Child_Setting& setting)
{
    // Relative file names in the arguments resolve in the scratch directory from here on. _exit
    // skips the exit handlers and stdio buffers copied from the parent; 127 shows up as the run's
    // status.
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    if (setting.env_zorvexopt)
        setenv("ZORVEXOPT", setting.env_zorvexopt, 1);
    else
        unsetenv("ZORVEXOPT");
    setenv("LC_ALL", setting.locale, 1);
    setenv("ZORVEX", ZORVEX_BINARY, 1);  // the zorvex the farm script runs
    std::vector<char*> argv;
    std::string program = binary;
    argv.push_back(program.data());
    // execv wants mutable pointers, so the arguments are copied; the copies must stay alive until
    // the call.
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
}

[[noreturn]] void exec_child(const std::string& binary, const Scratch_Dir& dir,
                             const std::vector<std::string>& args, const Child_Setting& setting, int out_fd,
                             int err_fd)
{
    // Must run in the forked child, where setsid can start a new session.
    setsid();
    const unsigned long address_space_bytes = setting.address_space_bytes;
    if (address_space_bytes != 0) {
        // Soft and hard limit are equal and survive the exec.
        rlimit limit{address_space_bytes, address_space_bytes};
        setrlimit(RLIMIT_AS, &limit);
    }  // no controlling terminal: console output goes to stderr
    // Reads from stdin meet end of file at once instead of waiting for input.
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(err_fd, 2);
    exec_in(binary, dir, args, setting);
}

Run_Result run_child(const std::string& binary, const Scratch_Dir& dir, const std::vector<std::string>& args,
                     const Child_Setting& setting)
{
    int out_pipe[2];
    int err_pipe[2];
    if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        close(out_pipe[0]);
        close(err_pipe[0]);
        exec_child(binary, dir, args, setting, out_pipe[1], err_pipe[1]);
    }
    // The parent must give up its write ends, or the pipes would never report a hang-up after the
    // child exits.
    close(out_pipe[1]);
    close(err_pipe[1]);
    // drain loops until nothing is left, so a blocking read would stall on one pipe while the
    // child fills the other.
    fcntl(out_pipe[0], F_SETFL, O_NONBLOCK);
    fcntl(err_pipe[0], F_SETFL, O_NONBLOCK);

    Run_Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool out_open = true;
    bool err_open = true;
    while (out_open || err_open) {
        pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
        // The 200 ms timeout lets the deadline be checked even when the child stays silent.
        poll(fds, 2, 200);
        if (fds[0].revents) {
            drain(out_pipe[0], result.out);
            // The hang-up was seen before the drain, so everything written had already arrived and
            // was read.
            if (fds[0].revents & POLLHUP) out_open = false;
        }
        if (fds[1].revents) {
            drain(err_pipe[0], result.err);
            if (fds[1].revents & POLLHUP) err_open = false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The waitpid below still reaps the child, and the timeout appears as signal SIGKILL
            // in the result.
            kill(pid, SIGKILL);
            break;
        }
    }
    drain(out_pipe[0], result.out);
    drain(err_pipe[0], result.err);
    close(out_pipe[0]);
    close(err_pipe[0]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Either the status or the signal is set; the other keeps its default.
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    return result;
}

}  // namespace

Run_Result run_zorvex(const Scratch_Dir& dir, const std::vector<std::string>& args, const char* env_zorvexopt)
{
    return run_child(ZORVEX_BINARY, dir, args, {env_zorvexopt, 0, "C"});
}

Run_Result run_zorvex_in_locale(const Scratch_Dir& dir, const std::vector<std::string>& args,
                                const char* locale)
{
    return run_child(ZORVEX_BINARY, dir, args, {nullptr, 0, locale});
}

Run_Result run_zorvex_on_terminal(const Scratch_Dir& dir, const std::vector<std::string>& args)
{
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    // Bypasses exec_child, whose redirections would replace the terminal. Both output streams
    // therefore arrive mixed in result.out.
    if (pid == 0) exec_in(ZORVEX_BINARY, dir, args, {});
    Run_Result result;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        pollfd fd = {terminal, POLLIN, 0};
        poll(&fd, 1, 200);
        char buffer[4096];
        // The terminal is in blocking mode, so it is read only after poll reports an event; 0
        // stands for a quiet interval.
        const ssize_t n = fd.revents ? read(terminal, buffer, sizeof buffer) : 0;
        if (n > 0) result.out.append(buffer, static_cast<std::size_t>(n));
        if (n < 0 || (fd.revents & POLLHUP) != 0) break;  // the child closed the terminal
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(terminal);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
    return result;
}

Run_Result run_zorvex_with_memory_limit(const Scratch_Dir& dir, const std::vector<std::string>& args,
                                        unsigned long address_space_bytes)
{
    return run_child(ZORVEX_BINARY, dir, args, {nullptr, address_space_bytes, "C"});
}

Run_Result run_zorvex_farm(const Scratch_Dir& dir, const std::vector<std::string>& args)
{
    return run_child(ZORVEX_FARM, dir, args, {});
}

std::string scene_language_guide()
{
    std::ifstream in(std::string(ZORVEX_SOURCE_DIR) + "/docs/scene-language.md");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns the zorv code blocks under one heading, in order, or nothing if the heading is absent.
// The heading must match its whole line.
std::vector<std::string> guide_examples(const std::string& guide, const std::string& subsection)
{
    std::vector<std::string> examples;
    const std::size_t start = guide.find("\n### " + subsection + "\n");
    if (start == std::string::npos) return examples;
    // In the last subsection this is npos, so the search runs to the end of the guide.
    const std::size_t end = guide.find("\n### ", start + 1);
    for (std::size_t at = guide.find("```zorv\n", start); at < end; at = guide.find("```zorv\n", at)) {
        // Skips the opening fence, eight characters with its newline.
        at += 8;
        const std::size_t close = guide.find("```", at);
        examples.push_back(guide.substr(at, close - at));
        at = close + 3;
    }
    return examples;
}

}  // namespace zorvex_e2e

// Runs the built zorvex executable as a user would, in a scratch directory.
#pragma once

#include <string>
#include <vector>

namespace zorvex_e2e {

struct Run_Result {
    int status = -1;  // exit status; -1 when the process did not exit normally
    int signal = 0;   // the signal that ended it, 0 for none
    std::string out;  // everything written on stdout
    std::string err;  // everything written on stderr (console lines land here too)
};

// A fresh directory under the system's temporary directory, removed when destroyed.
class Scratch_Dir {
   public:
    Scratch_Dir();
    ~Scratch_Dir();
    Scratch_Dir(const Scratch_Dir&) = delete;
    Scratch_Dir& operator=(const Scratch_Dir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& contents) const;
    std::string read(const std::string& name) const;  // the bytes, or "" when missing
    bool exists(const std::string& name) const;
    std::size_t file_count() const;  // entries of the directory itself

   private:
    std::string path_;
};

// Runs zorvex with the arguments in dir, with no stdin and no controlling terminal,
// an empty ZORVEXOPT unless env_zorvexopt is given, LC_ALL=C (so that the bytes are the
// code page's) and a time limit of 60 seconds.
Run_Result run_zorvex(const Scratch_Dir& dir, const std::vector<std::string>& args,
                      const char* env_zorvexopt = nullptr);

// The same with LC_ALL set to the given locale.
Run_Result run_zorvex_in_locale(const Scratch_Dir& dir, const std::vector<std::string>& args,
                                const char* locale);

// The same on a pseudo-terminal (stdin, stdout and stderr, LC_ALL=C): `out` holds what
// the terminal showed, both streams together, with its line ends as "\r\n".
Run_Result run_zorvex_on_terminal(const Scratch_Dir& dir, const std::vector<std::string>& args);

// The same with the child's address space limited to the given number of bytes.
Run_Result run_zorvex_with_memory_limit(const Scratch_Dir& dir, const std::vector<std::string>& args,
                                        unsigned long address_space_bytes);

// Runs the zorvex-farm script beside zorvex the same way (its ZORVEX naming the zorvex
// under test).
Run_Result run_zorvex_farm(const Scratch_Dir& dir, const std::vector<std::string>& args);

// Path of a file under tests/fixtures.
std::string fixture(const std::string& name);

// The statistics report of a run's stdout without the lines that may differ between
// runs: the options in effect (they name the thread count) and the rendering time with
// its rule above it.
std::string report_of(const std::string& out);

// The text of docs/scene-language.md.
std::string scene_language_guide();
// The zorv examples of one "### name" subsection of the guide, in order.
std::vector<std::string> guide_examples(const std::string& guide, const std::string& subsection);

// Whether part occurs anywhere in text.
bool contains(const std::string& text, const std::string& part);

}  // namespace zorvex_e2e

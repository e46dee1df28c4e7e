// A run on a terminal: a key press stops the render, and the terminal gets its mode back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "e2e/run_zorvex.h"

namespace zorvex_e2e {
namespace {

// A key stops the render on all eight threads promptly with status 2; the rows final so
// far are in the closed file, and the statistics follow.
TEST(Control_Keyboard, KeyStopsTheRenderAndTheTerminalIsRestored)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave_name = ptsname(master);
    Scratch_Dir dir;
    const std::string scene = "+I" + fixture("control/sphere.zorv");

    const pid_t pid = fork();
    if (pid == 0) {
        // The pseudo-terminal becomes the child's controlling terminal and its stdin.
        setsid();
        const int slave = open(slave_name.c_str(), O_RDWR);
        if (slave < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        const int out = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(slave, 0);
        dup2(out, 1);
        dup2(quiet, 2);
        unsetenv("ZORVEXOPT");
        execl(ZORVEX_BINARY, ZORVEX_BINARY, scene.c_str(), "+X", "+MT8", "+W3000", "+H3000", "+Ostopped.tga",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);

    // Keep pressing a key until the program stops (at most 30 seconds); the render has
    // begun once rows reach the file.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dir.read("stopped.tga").size() <= 18 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto first_key = std::chrono::steady_clock::now();
    int wstatus = 0;
    char drain[256];
    fcntl(master, F_SETFL, O_NONBLOCK);
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &wstatus, 0);
            break;
        }
        if (write(master, "q", 1) != 1) break;
        while (read(master, drain, sizeof drain) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(WIFEXITED(wstatus));
    EXPECT_EQ(WEXITSTATUS(wstatus), 2);
    EXPECT_LT(std::chrono::steady_clock::now() - first_key, std::chrono::seconds(2));
    // A header of 18 bytes and whole rows of 3000 pixels, 3 bytes each.
    const std::string image = dir.read("stopped.tga");
    ASSERT_GE(image.size(), 18u);
    EXPECT_EQ((image.size() - 18) % (3000 * 3), 0u) << image.size();
    EXPECT_TRUE(contains(dir.read("out.txt"), "control/sphere.zorv statistics")) << dir.read("out.txt");

    termios mode{};
    ASSERT_EQ(tcgetattr(master, &mode), 0);
    EXPECT_TRUE(mode.c_lflag & ICANON);
    EXPECT_TRUE(mode.c_lflag & ECHO);
    close(master);
}

}  // namespace
}  // namespace zorvex_e2e

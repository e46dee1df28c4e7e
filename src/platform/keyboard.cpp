#include "platform/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/option_record.h"
#include "base/program_exit.h"
#include "platform/stop_signals.h"

namespace zorvex {

namespace {

// SIGINT and SIGTERM have the stop handler of stop_signals.cpp, which restores the
// terminal itself (restore_terminal_from_signal).
constexpr int STOP_SIGNALS[] = {SIGHUP};
constexpr int STOP_SIGNAL_COUNT = sizeof STOP_SIGNALS / sizeof STOP_SIGNALS[0];

struct Keyboard_Record {
    bool Probed = false;
    int Fd = -1;  // the terminal, read for keys; -1 when there is no keyboard
    // Read by the signal handler, so written before the handler is installed.
    volatile sig_atomic_t Raw = 0;
    termios Saved{};
    struct sigaction Previous[STOP_SIGNAL_COUNT] {};
    // When check_stop polls the terminal next (milliseconds of the coarse monotonic
    // clock); written by check_stop, which only the thread that parses and hands out rows
    // calls.
    long long Next_Poll_Ms = 0;
};

Keyboard_Record Keyboard;

void restore_and_reraise(int signal_number)
{
    if (Keyboard.Raw) tcsetattr(Keyboard.Fd, TCSANOW, &Keyboard.Saved);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

bool keyboard_present()
{
    if (!Keyboard.Probed) {
        Keyboard.Probed = true;
        if (isatty(STDIN_FILENO)) Keyboard.Fd = open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC);
    }
    return Keyboard.Fd >= 0;
}

// Switches the terminal to non-canonical, no-echo, non-blocking reads once; answers
// false when there is no keyboard or the terminal refuses the change.
bool enter_raw_mode()
{
    if (!keyboard_present()) return false;
    if (Keyboard.Raw) return true;
    if (tcgetattr(Keyboard.Fd, &Keyboard.Saved) != 0) return false;
    termios raw = Keyboard.Saved;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(Keyboard.Fd, TCSANOW, &raw) != 0) return false;
    Keyboard.Raw = 1;
    struct sigaction action {};
    action.sa_handler = restore_and_reraise;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &action, &Keyboard.Previous[i]);
    return true;
}

// Reads whatever the key sent (a function key sends several bytes) and drops it.
void discard_key()
{
    char bytes[16];
    while (read(Keyboard.Fd, bytes, sizeof bytes) < 0 && errno == EINTR) {
    }
}

// The monotonic clock at its cheapest reading (a few nanoseconds, a resolution of a
// few milliseconds at most), in milliseconds.
long long coarse_clock_ms()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

bool key_waiting()
{
    if (!enter_raw_mode()) return false;
    pollfd fds{Keyboard.Fd, POLLIN, 0};
    return poll(&fds, 1, 0) > 0 && (fds.revents & POLLIN);
}

void read_key()
{
    if (enter_raw_mode()) discard_key();
}

void wait_for_key()
{
    if (!enter_raw_mode()) return;
    pollfd fds{Keyboard.Fd, POLLIN, 0};
    while (poll(&fds, 1, -1) < 0 && errno == EINTR) {
    }
    discard_key();
}

void pause_until_key_or_signal()
{
    if (!enter_raw_mode() || stop_signal_received()) return;
    set_render_phase(true);  // the first signal now only asks the pause to end
    pollfd fds{Keyboard.Fd, POLLIN, 0};
    constexpr int SIGNAL_LOOK_MS = 100;  // how often the pause looks for a signal
    while (!stop_signal_received()) {
        const int ready = poll(&fds, 1, SIGNAL_LOOK_MS);
        if (ready > 0) {
            discard_key();
            break;
        }
        if (ready < 0 && errno != EINTR) break;
    }
    set_render_phase(false);
}

void restore_terminal_from_signal()
{
    if (Keyboard.Raw) tcsetattr(Keyboard.Fd, TCSANOW, &Keyboard.Saved);
}

void check_stop()
{
    if (stop_signal_received()) end_run(EXIT_STATUS_KEY_STOP);
    if (!(Options.Option_Flags & OPT_KEY_EXIT)) return;
    const long long now = coarse_clock_ms();
    if (now < Keyboard.Next_Poll_Ms) return;
    Keyboard.Next_Poll_Ms = now + KEY_POLL_INTERVAL_MS;
    if (!key_waiting()) return;
    read_key();
    end_run(EXIT_STATUS_KEY_STOP);
}

void restore_keyboard()
{
    if (!Keyboard.Raw) return;
    tcsetattr(Keyboard.Fd, TCSANOW, &Keyboard.Saved);
    Keyboard.Raw = 0;
    for (int i = 0; i < STOP_SIGNAL_COUNT; ++i) sigaction(STOP_SIGNALS[i], &Keyboard.Previous[i], nullptr);
}

}  // namespace zorvex

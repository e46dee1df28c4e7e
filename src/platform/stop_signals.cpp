#include "platform/stop_signals.h"

#include <unistd.h>

#include <atomic>
#include <csignal>

#include "base/program_exit.h"
#include "platform/keyboard.h"
#include "platform/trace_stop.h"

namespace zorvex {

namespace {

constexpr int HANDLED_SIGNALS[] = {SIGINT, SIGTERM};
constexpr int HANDLED_COUNT = sizeof HANDLED_SIGNALS / sizeof HANDLED_SIGNALS[0];

// Written by the handler and by the main thread; read by the handler and check_stop.
// Received is atomic (lock-free) because the handler may run on a tracing thread.
struct Stop_Signals_Record {
    volatile sig_atomic_t Rendering = 0;
    std::atomic<int> Received{0};
    bool Installed = false;
    struct sigaction Previous[HANDLED_COUNT] {};
};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler stores Received");

Stop_Signals_Record Stop_Signals;

// Only async-signal-safe calls: lock-free atomic stores, tcsetattr (through the keyboard)
// and _exit. The stop request makes the rays in flight return at once.
void on_stop_signal(int)
{
    if (Stop_Signals.Rendering && !Stop_Signals.Received) {
        Stop_Signals.Received = 1;
        Trace_Stop.Requested.store(true);
        return;
    }
    restore_terminal_from_signal();
    _exit(EXIT_STATUS_KEY_STOP);
}

}  // namespace

void install_stop_signals()
{
    Stop_Signals.Rendering = 0;
    Stop_Signals.Received = 0;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < HANDLED_COUNT; ++i) sigaction(HANDLED_SIGNALS[i], &action, &Stop_Signals.Previous[i]);
    Stop_Signals.Installed = true;
}

void set_render_phase(bool rendering)
{
    Stop_Signals.Rendering = rendering ? 1 : 0;
}

bool stop_signal_received()
{
    return Stop_Signals.Received != 0;
}

void restore_stop_signals()
{
    if (!Stop_Signals.Installed) return;
    for (int i = 0; i < HANDLED_COUNT; ++i) sigaction(HANDLED_SIGNALS[i], &Stop_Signals.Previous[i], nullptr);
    Stop_Signals.Installed = false;
    Stop_Signals.Rendering = 0;
    Stop_Signals.Received = 0;
}

}  // namespace zorvex

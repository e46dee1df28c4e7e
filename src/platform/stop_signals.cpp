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

// Written by the handler (on whichever thread the signal finds) and by the main thread;
// read by the handler, check_stop and the tracing threads. Lock-free atomics are safe
// in a signal handler.
struct Stop_Signals_Record {
    std::atomic<int> Rendering{0};
    std::atomic<int> Received{0};
};
static_assert(std::atomic<int>::is_always_lock_free, "the stop flags are set from a signal handler");

Stop_Signals_Record Stop_Signals;

// Only async-signal-safe calls: lock-free atomic stores, tcsetattr (through the keyboard)
// and _exit. The stop request makes the rays in flight return at once.
void on_stop_signal(int)
{
    if (Stop_Signals.Rendering.load() && Stop_Signals.Received.exchange(1) == 0) {
        Trace_Stop.Requested.store(true);
        return;
    }
    restore_terminal_from_signal();
    _exit(EXIT_STATUS_KEY_STOP);
}

}  // namespace

void install_stop_signals()
{
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int signal_number : HANDLED_SIGNALS) sigaction(signal_number, &action, nullptr);
}

void set_render_phase(bool rendering)
{
    Stop_Signals.Rendering.store(rendering ? 1 : 0);
}

bool stop_signal_received()
{
    return Stop_Signals.Received.load(std::memory_order_relaxed) != 0;
}

}  // namespace zorvex

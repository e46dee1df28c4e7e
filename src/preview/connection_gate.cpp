/*
 * Holds accepted sockets on one thread that polls them together, and passes a socket on once its
 * request head is complete, its buffer is full, or it yields no more after some bytes. admit()
 * queues a socket under the mutex and writes a byte to a pipe, which wakes the poll so that the
 * loop moves the queue into its own list. That list belongs to the gate's thread alone and needs
 * no lock. Sockets past their deadline or beyond the limit are closed.
 */
#include "preview/connection_gate.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace zorvex {

namespace {

using Clock = std::chrono::steady_clock;

// True when the head, of which the bytes from `from` on are new, ends with its blank line.
bool head_complete(const std::string& head, std::size_t from)
{
    // The blank line's four bytes may straddle two reads, so the search steps back three: with 100
    // bytes held before, it starts at 97.
    return head.find("\r\n\r\n", from < 3 ? 0 : from - 3) != std::string::npos;
}

// The poll timeout until the deadline (the first connection's, the one waiting longest).
int wait_ms(Clock::time_point deadline)
{
    // The cast drops fractions, so one is added: 2.4 ms left gives 3, and poll does not wake just
    // short of the deadline. A past deadline gives 0.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left + 1, 0, REQUEST_HEAD_WAIT.count()));
}

}  // namespace

Connection_Gate::Connection_Gate(Ready ready) : ready_(std::move(ready)) {}

Connection_Gate::~Connection_Gate()
{
    stop();
}

bool Connection_Gate::start()
{
    // Non-blocking at both ends: the drain loop ends on an empty pipe, and a writer never waits on
    // a full one, whose unread bytes wake the poll anyway.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void Connection_Gate::admit(int socket)
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || wake_[1] < 0) {
            close(socket);
            return;
        }
        arrivals_.push_back(socket);
    }
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
}

void Connection_Gate::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    if (wake_[1] >= 0) {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(wake_[1], &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
    // Closed only after the join, since the thread polls the pipe; the -1 left behind makes a
    // second stop(), as from the destructor, harmless.
    for (int& end : wake_)
        if (end >= 0) close(std::exchange(end, -1));
}

void Connection_Gate::take_arrivals(std::vector<Waiting>& waiting)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const int socket : arrivals_) waiting.push_back({socket, {}, Clock::now() + REQUEST_HEAD_WAIT});
    arrivals_.clear();
}

bool Connection_Gate::read_more(Waiting& connection)
{
    const std::size_t had = connection.head.size();
    // Grown to the limit so that recv writes in place, then cut back to what arrived.
    connection.head.resize(MAX_REQUEST_HEAD);
    ssize_t count;
    do count = recv(connection.socket, connection.head.data() + had, MAX_REQUEST_HEAD - had, MSG_DONTWAIT);
    while (count < 0 && errno == EINTR);
    connection.head.resize(had + std::max<ssize_t>(count, 0));
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    // The end of the head, a full buffer, or the client sent all it will (the library
    // answers what there is); a connection that sent nothing at all is just closed.
    const bool ended = count <= 0;
    if (head_complete(connection.head, had) || connection.head.size() == MAX_REQUEST_HEAD ||
        (ended && !connection.head.empty())) {
        ready_(connection.socket, std::move(connection.head), connection.deadline);
        return true;
    }
    if (ended) close(connection.socket);
    return ended;
}

void Connection_Gate::run()
{
    std::vector<Waiting> waiting;
    std::vector<pollfd> fds;
    for (;;) {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
        }
        take_arrivals(waiting);
        while (waiting.size() > MAX_WAITING_CONNECTIONS) {
            close(waiting.front().socket);
            waiting.erase(waiting.begin());
        }
        // Entry 0 is the wake pipe, so waiting[i] is matched by fds[i + 1] below.
        fds.assign(1, pollfd{wake_[0], POLLIN, 0});
        for (const Waiting& connection : waiting) fds.push_back({connection.socket, POLLIN, 0});
        // Connections wait in the order they came, so the first one's deadline is nearest.
        const int wait = waiting.empty() ? -1 : wait_ms(waiting.front().deadline);
        if (poll(fds.data(), fds.size(), wait) < 0 && errno != EINTR) break;
        char drain[64];
        while (read(wake_[0], drain, sizeof drain) > 0) {
        }
        const Clock::time_point now = Clock::now();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            bool done = fds[i + 1].revents != 0 && read_more(waiting[i]);
            if (!done && now >= waiting[i].deadline) {
                close(waiting[i].socket);
                done = true;
            }
            if (!done) waiting[kept++] = std::move(waiting[i]);
        }
        waiting.resize(kept);
    }
    // Sockets admitted since the last round are still in the queue and must be closed too.
    take_arrivals(waiting);
    for (const Waiting& connection : waiting) close(connection.socket);
}

}  // namespace zorvex

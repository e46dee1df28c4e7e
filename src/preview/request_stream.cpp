/*
 * Serves reads from the saved head until head_read_ reaches its end, then from the socket. Each
 * socket transfer first polls for readiness, bounded by the one read deadline or by a fresh write
 * wait, and then makes a single call that cannot block. A poll that times out or fails ends the
 * transfer with -1.
 */
#include "preview/request_stream.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zorvex {

namespace {

// Waits until the socket is ready for `events` or `wait` has passed.
bool socket_ready(int socket, short events, std::chrono::milliseconds wait)
{
    pollfd fd{socket, events, 0};
    int ready;
    // A negative wait would make poll block without limit, so it is raised to 0, which only looks
    // at the current state.
    do ready = poll(&fd, 1, static_cast<int>(std::max<long long>(wait.count(), 0)));
    while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// The numeric address and port of one end of the socket (getpeername or getsockname).
void numeric_name(int (*name_of)(int, sockaddr*, socklen_t*), int socket, std::string& ip, int& port)
{
    sockaddr_storage name{};
    socklen_t length = sizeof name;
    if (name_of(socket, reinterpret_cast<sockaddr*>(&name), &length) != 0) return;
    char host[NI_MAXHOST] = "", service[NI_MAXSERV] = "0";
    getnameinfo(reinterpret_cast<const sockaddr*>(&name), length, host, sizeof host, service, sizeof service,
                NI_NUMERICHOST | NI_NUMERICSERV);
    ip = host;
    port = std::atoi(service);
}

}  // namespace

Request_Stream::Request_Stream(int socket, std::string head,
                               std::chrono::steady_clock::time_point read_deadline,
                               std::chrono::milliseconds write_wait)
    : socket_(socket), head_(std::move(head)), read_deadline_(read_deadline), write_wait_(write_wait)
{
}

bool Request_Stream::is_readable() const
{
    if (head_read_ < head_.size()) return true;
    // The cast cuts to whole milliseconds: with 0.9 ms left the count is 0 and the deadline counts
    // as passed.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(read_deadline_ -
                                                                            std::chrono::steady_clock::now());
    return left.count() > 0 && socket_ready(socket_, POLLIN, left);
}

bool Request_Stream::is_writable() const
{
    return socket_ready(socket_, POLLOUT, write_wait_);
}

ssize_t Request_Stream::read(char* ptr, size_t size)
{
    if (head_read_ < head_.size()) {
        // One read does not mix the two sources: with 10 head bytes left and room for 100 it
        // answers 10, and the next call goes to the socket.
        const std::size_t count = std::min(size, head_.size() - head_read_);
        std::memcpy(ptr, head_.data() + head_read_, count);
        head_read_ += count;
        return static_cast<ssize_t>(count);
    }
    if (!is_readable()) return -1;
    ssize_t count;
    do count = recv(socket_, ptr, size, MSG_DONTWAIT);
    while (count < 0 && errno == EINTR);
    return count;
}

ssize_t Request_Stream::write(const char* ptr, size_t size)
{
    if (!is_writable()) return -1;
    ssize_t count;
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which by
    // default ends the process.
    do count = send(socket_, ptr, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    while (count < 0 && errno == EINTR);
    // The room that poll reported can be gone again; 0 tells that nothing was sent, unlike the -1
    // of a failed send.
    if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return count;
}

void Request_Stream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    numeric_name(getpeername, socket_, ip, port);
}

void Request_Stream::get_local_ip_and_port(std::string& ip, int& port) const
{
    numeric_name(getsockname, socket_, ip, port);
}

}  // namespace zorvex

// One preview connection as the HTTP library reads and writes it: the request's head,
// already read by the gate, comes first from memory; any more bytes come from the socket
// until a deadline, so a client that sends slowly cannot hold a server thread.
#pragma once

#include <httplib.h>

#include <chrono>
#include <string>

namespace zorvex {

class Request_Stream final : public httplib::Stream {
   public:
    // `head`: the bytes read so far; more reads end at `read_deadline`; each write
    // waits at most `write_wait` for room (a stalled viewer is dropped).
    Request_Stream(int socket, std::string head, std::chrono::steady_clock::time_point read_deadline,
                   std::chrono::milliseconds write_wait);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return socket_; }

   private:
    int socket_;
    std::string head_;
    std::size_t head_read_ = 0;
    std::chrono::steady_clock::time_point read_deadline_;
    std::chrono::milliseconds write_wait_;
};

}  // namespace zorvex

// Where the preview's new connections wait, on one thread of their own, until the head
// of their request has arrived. A server thread takes a connection only then, so clients
// that connect and send nothing, or send a byte now and then, cannot use up the server's
// threads and stop the page being served: they are closed when their time is up.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zorvex {

// How long a connection may take to send its request's head.
constexpr std::chrono::milliseconds REQUEST_HEAD_WAIT{3000};
// The most bytes of a head the gate reads; a longer one goes on as it is, and the HTTP
// library answers it with an error status.
constexpr std::size_t MAX_REQUEST_HEAD = 16384;
// The most connections waiting at once; beyond it, the one waiting longest is closed.
constexpr std::size_t MAX_WAITING_CONNECTIONS = 256;

class Connection_Gate {
   public:
    // Called on the gate's thread with a connection whose head arrived (or that has
    // sent all it will): the socket, the bytes read and when more reads must end. It
    // owns the socket from then on and must not wait.
    using Ready = std::function<void(int socket, std::string head, std::chrono::steady_clock::time_point)>;

    explicit Connection_Gate(Ready ready);
    ~Connection_Gate();
    Connection_Gate(const Connection_Gate&) = delete;
    Connection_Gate& operator=(const Connection_Gate&) = delete;

    // Starts the gate's thread; false when it cannot.
    bool start();
    // A connection just accepted; the gate owns the socket from now on.
    void admit(int socket);
    // Closes every waiting connection and joins the gate's thread.
    void stop();

   private:
    struct Waiting {
        int socket;
        std::string head;
        std::chrono::steady_clock::time_point deadline;
    };

    Ready ready_;
    std::mutex mutex_;
    std::vector<int> arrivals_;  // admitted, not yet seen by the gate's thread
    bool stopping_ = false;
    int wake_[2] = {-1, -1};  // a pipe that wakes the gate's thread
    std::thread thread_;

    void run();
    void take_arrivals(std::vector<Waiting>& waiting);
    // Reads what the connection sent; true when it is done with (handed on or closed).
    bool read_more(Waiting& connection);
};

}  // namespace zorvex

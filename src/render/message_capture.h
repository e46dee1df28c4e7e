// What a tracing thread prints during one work item, kept until the main thread may
// print it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace zorvex {

// A memory stream that collects what a tracing thread prints during one work item.
class Message_Capture {
   public:
    Message_Capture() { open(); }
    ~Message_Capture() { discard(); }
    Message_Capture(const Message_Capture&) = delete;
    Message_Capture& operator=(const Message_Capture&) = delete;

    // Null when there was no memory for a capture: the thread then prints straight to
    // the main streams.
    std::FILE* stream() const { return stream_; }

    // What was printed since the last take (and the stream starts empty again).
    std::string take();

   private:
    void open();
    void discard();

    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

// Writes the text to the stream as it is (nothing for an empty text).
void pass_on(const std::string& text, std::FILE* stream);

}  // namespace zorvex

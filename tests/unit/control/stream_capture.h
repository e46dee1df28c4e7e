// Points a report stream at memory for the length of a test and answers what was written.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zorvex {

class Stream_Capture {
   public:
    explicit Stream_Capture(std::FILE*& target) : target_(target), saved_(target)
    {
        stream_ = open_memstream(&buffer_, &size_);
        target_ = stream_;
    }
    ~Stream_Capture()
    {
        target_ = saved_;
        std::fclose(stream_);
        std::free(buffer_);
    }
    Stream_Capture(const Stream_Capture&) = delete;
    Stream_Capture& operator=(const Stream_Capture&) = delete;

    std::string text()
    {
        std::fflush(stream_);
        return std::string(buffer_, size_);
    }

   private:
    std::FILE*& target_;
    std::FILE* saved_;
    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace zorvex

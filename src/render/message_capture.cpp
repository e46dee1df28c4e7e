/*
 * Collects printed text in a growing memory buffer, which take hands over before starting a fresh
 * one.
 */
#include "render/message_capture.h"

#include <cstdlib>

namespace zorvex {

std::string Message_Capture::take()
{
    if (stream_ == nullptr || std::ftell(stream_) == 0) return {};
    // buffer_ and size_ are brought up to date only by a flush or a close.
    std::fflush(stream_);
    std::string text(buffer_, size_);
    discard();
    open();
    return text;
}

void Message_Capture::open()
{
    stream_ = open_memstream(&buffer_, &size_);
    if (stream_ == nullptr) buffer_ = nullptr;
}

void Message_Capture::discard()
{
    // Closing may still write to the buffer, so it is freed afterwards.
    if (stream_ != nullptr) std::fclose(stream_);
    std::free(buffer_);
    stream_ = nullptr;
    buffer_ = nullptr;
    size_ = 0;
}

void pass_on(const std::string& text, std::FILE* stream)
{
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace zorvex

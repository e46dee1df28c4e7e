/*
 * Builds a stdio stream with fopencookie whose writes reach tee_write, which forwards them to the
 * target and then to the receiver; the Tee travels as the cookie until tee_close deletes it.
 */
#include "preview/stream_tee.h"

#include <cstdio>
#include <memory>

namespace zorvex {

namespace {

struct Tee {
    std::FILE* target;
    Text_Receiver receiver;
};

ssize_t tee_write(void* cookie, const char* data, std::size_t size)
{
    Tee& tee = *static_cast<Tee*>(cookie);
    const std::size_t written = std::fwrite(data, 1, size, tee.target);
    // Only the bytes target took are passed on: of 10 with 6 written, the receiver gets 6.
    if (written > 0) tee.receiver(data, written);
    return written == 0 && size > 0 ? -1 : static_cast<ssize_t>(written);
}

int tee_close(void* cookie)
{
    const std::unique_ptr<Tee> tee(static_cast<Tee*>(cookie));
    return 0;
}

}  // namespace

std::FILE* open_stream_tee(std::FILE* target, Text_Receiver receiver)
{
    auto tee = std::make_unique<Tee>(Tee{target, std::move(receiver)});
    cookie_io_functions_t functions{};
    functions.write = tee_write;
    functions.close = tee_close;
    std::FILE* stream = fopencookie(tee.get(), "w", functions);
    if (!stream) return nullptr;
    tee.release();  // owned by the stream now; tee_close frees it
    std::setvbuf(stream, nullptr, _IONBF, 0);
    return stream;
}

}  // namespace zorvex

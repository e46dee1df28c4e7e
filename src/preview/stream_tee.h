// A stream that passes everything on to another stream and also hands it to a
// function (the preview keeps what the run prints, for the page).
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>

namespace zorvex {

using Text_Receiver = std::function<void(const char* text, std::size_t size)>;

// An unbuffered stream that writes each piece to `target` at once (so that the bytes and
// their order on target are the same as without it) and then hands it to `receiver`.
// Null when the system cannot make one. Closing it leaves target open.
std::FILE* open_stream_tee(std::FILE* target, Text_Receiver receiver);

}  // namespace zorvex

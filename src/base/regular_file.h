// Opening a file for reading only when it is a regular file. A FIFO would block the
// open until a writer comes, a device such as /dev/zero never ends and a directory reads
// as nothing, so none of them is ever read as a scene, picture, band file or record.
#pragma once

#include <cstdio>
#include <string>

namespace zorvex {

enum class Regular_Open { OPENED, CANNOT_OPEN, NOT_REGULAR };

// Opens the file for reading in binary mode without blocking on a FIFO; the stream when
// it is a regular file (result OPENED), else null and the reason.
std::FILE* open_regular_file(const std::string& name, Regular_Open& result);

}  // namespace zorvex

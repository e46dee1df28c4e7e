/*
 * Opens the path without blocking, checks the file type on the open descriptor, so that the file
 * checked is the one read, and wraps that descriptor in a stdio stream.
 */
#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvex {

std::FILE* open_regular_file(const std::string& name, Regular_Open& result)
{
    result = Regular_Open::CANNOT_OPEN;
    // O_NONBLOCK: opening a FIFO returns at once instead of waiting for a writer.
    const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        if (fstat(fd, &status) == 0) result = Regular_Open::NOT_REGULAR;
        ::close(fd);
        return nullptr;
    }
    // Later reads should block normally, so O_NONBLOCK is cleared first; a failure here leaves
    // result at CANNOT_OPEN.
    const int flags = fcntl(fd, F_GETFL);
    std::FILE* file =
        flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? nullptr : fdopen(fd, "rb");
    if (file == nullptr) {
        ::close(fd);
        return nullptr;
    }
    result = Regular_Open::OPENED;
    return file;
}

}  // namespace zorvex

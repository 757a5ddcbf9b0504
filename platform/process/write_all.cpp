/* write_all.cpp - the one write loop. */
#include "process/write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

// Each pass offers write() what is left: 10 bytes taken as 4 and then 6 need two passes, and size
// 0 succeeds without a call.
bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{fd, POLLOUT, 0};
            ::poll(&ready, 1, -1);
            // poll()'s own result is ignored, because the next write() shows how things stand.
            continue;
        }
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

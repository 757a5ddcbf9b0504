/* std_descriptors.cpp - closed standard descriptors reopened on /dev/null. */
#include "process/std_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

bool open_standard_descriptors() {
    bool all_open = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        /* The lowest free number is `fd` itself, as the ones below are open. */
        int got = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (got != fd && got >= 0) {
            ::dup2(got, fd);
            ::close(got);
        }
        if (::fcntl(fd, F_GETFD) == -1) all_open = false;
    }
    return all_open;
}

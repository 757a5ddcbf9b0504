/* standard_output.cpp - descriptor 1 behind a stream that keeps its first
   write error. */
#include "process/standard_output.h"

#include "process/write_all.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

/* errno of the first failed write to descriptor 1; 0 while none failed. */
int first_error = 0;

void note(int error) {
    if (first_error == 0) first_error = error;
}

#if defined(__GLIBC__)
/* Writes all of it or fails: the C library counts a short count from a
   stream's write function as an error. */
ssize_t write_to_descriptor_1(void*, const char* data, size_t size) {
    if (!write_all(STDOUT_FILENO, data, size)) {
        note(errno);
        return -1;
    }
    return static_cast<ssize_t>(size);
}
#endif

}  // namespace

void keep_standard_output_errors() {
#if defined(__GLIBC__)
    static FILE* ours = nullptr;
    if (ours && stdout == ours) return;   /* started twice (the tests): one is enough */
    std::fflush(stdout);
    cookie_io_functions_t calls{};
    calls.write = write_to_descriptor_1;
    FILE* stream = ::fopencookie(nullptr, "w", calls);
    if (!stream) return;   /* no memory at start: the plain stream, its reason may be lost */
    struct stat st;
    bool terminal = ::isatty(STDOUT_FILENO) == 1;
    std::size_t block = ::fstat(STDOUT_FILENO, &st) == 0 && st.st_blksize > 0 ? static_cast<std::size_t>(st.st_blksize)
                                                                                : BUFSIZ;
    std::setvbuf(stream, nullptr, terminal ? _IOLBF : _IOFBF, block);
    stdout = ours = stream;
#endif
}

bool standard_output_was_written(std::string* reason) {
    errno = 0;
    if (std::fflush(stdout) != 0) note(errno != 0 ? errno : EIO);
    /* The flag alone: a failure the stream saw without our write function
       (the plain stream, where it could not be replaced). */
    bool failed = std::ferror(stdout) != 0;
    int copy = ::dup(STDOUT_FILENO);
    if (copy >= 0 && ::close(copy) != 0 && errno != EINTR) note(errno);
    if (first_error == 0 && !failed) return true;
    *reason = first_error != 0 ? std::strerror(first_error) : "an earlier write failed";
    return false;
}

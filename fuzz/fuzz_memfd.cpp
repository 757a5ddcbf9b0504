/* fuzz_memfd.cpp - the in-memory file of the targets. */
#include "fuzz/fuzz_memfd.h"

#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/fuzz_check.h"

// Reuses one descriptor, never closed here, so each call replaces what earlier returned paths
// open.
std::string fuzz_memfd_path(const std::uint8_t* data, std::size_t size) {
    static int fd = -1;
    if (fd < 0) {
        fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
        FUZZ_CHECK(fd >= 0, "memfd_create");
    }
    // Without this, an input shorter than the previous one would keep its tail.
    FUZZ_CHECK(::ftruncate(fd, 0) == 0, "ftruncate");
    std::size_t done = 0;
    while (done < size) {
        // A short write resumes at `done`; size 0 leaves the file empty.
        ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        FUZZ_CHECK(n > 0, "pwrite");
        done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

/* fuzz_memfd.cpp - the in-memory file and the fill pattern of the targets. */
#include <sys/mman.h>
#include <unistd.h>

#include "fuzz/fuzz_check.h"

std::string fuzz_memfd_path(const std::uint8_t* data, std::size_t size) {
    static int fd = -1;
    if (fd < 0) {
        fd = ::memfd_create("fuzz-input", MFD_CLOEXEC);
        FUZZ_CHECK(fd >= 0, "memfd_create");
    }
    FUZZ_CHECK(::ftruncate(fd, 0) == 0, "ftruncate");
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        FUZZ_CHECK(n > 0, "pwrite");
        done += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(fd);
}

const std::uint8_t* fuzz_pattern() {
    static const std::uint8_t* pattern = [] {
        static std::uint8_t bytes[fuzz_pattern_size];
        for (std::size_t i = 0; i < fuzz_pattern_size; ++i) bytes[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
        return bytes;
    }();
    return pattern;
}

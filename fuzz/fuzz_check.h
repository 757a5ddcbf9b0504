/* fuzz_check.h - what the fuzz targets share.

   A failed check prints what broke and aborts, so libFuzzer keeps the input
   as a crash and the replay program fails its test.  fuzz_memfd_path gives
   a file that lives only in memory, so the file loaders run their real path
   (open, length, read) without touching the disk. */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define FUZZ_CHECK(condition, what)                                                        \
    do {                                                                                   \
        if (!(condition)) {                                                                \
            std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", __FILE__, __LINE__, what); \
            std::abort();                                                                  \
        }                                                                                  \
    } while (0)

/* Replaces the contents of one in-memory file with `data` and returns a path
   that opens it ("/proc/self/fd/N"). */
std::string fuzz_memfd_path(const std::uint8_t* data, std::size_t size);

/* A pattern that depends on the position, so a loader that leaves a byte
   alone can be told from one that writes it.  Buffers are filled with it
   before a load and compared with it after, byte for byte (memcmp reads
   every byte, so nothing a loader left undefined goes unseen). */
constexpr std::size_t fuzz_pattern_size = 65536;
const std::uint8_t* fuzz_pattern();
inline void fuzz_fill_pattern(void* p, std::size_t n) { std::memcpy(p, fuzz_pattern(), n); }
/* True when bytes [from, to) of `p` still hold the pattern. */
inline bool fuzz_holds_pattern(const std::uint8_t* p, std::size_t from, std::size_t to) {
    return from >= to || std::memcmp(p + from, fuzz_pattern() + from, to - from) == 0;
}

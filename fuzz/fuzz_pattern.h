/* fuzz_pattern.h - a fill pattern that depends on the position, so a
   loader that leaves a byte alone can be told from one that writes it.

   Buffers are filled with it before a load and compared with it after,
   byte for byte (memcmp reads every byte, so nothing a loader left
   undefined goes unseen). */
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr std::size_t fuzz_pattern_size = 65536;

/* The pattern's fuzz_pattern_size bytes, the same on every call. */
const std::uint8_t* fuzz_pattern();

/* Writes the pattern's first `n` bytes (n <= fuzz_pattern_size) to `p`. */
inline void fuzz_fill_pattern(void* p, std::size_t n) { std::memcpy(p, fuzz_pattern(), n); }

/* True when bytes [from, to) of `p` still hold the pattern (to <=
   fuzz_pattern_size). */
inline bool fuzz_holds_pattern(const std::uint8_t* p, std::size_t from, std::size_t to) {
    return from >= to || std::memcmp(p + from, fuzz_pattern() + from, to - from) == 0;
}

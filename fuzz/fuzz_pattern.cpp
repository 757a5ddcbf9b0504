/* fuzz_pattern.cpp - the fill pattern of the targets. */
#include "fuzz/fuzz_pattern.h"

const std::uint8_t* fuzz_pattern() {
    static const std::uint8_t* pattern = [] {
        static std::uint8_t bytes[fuzz_pattern_size];
        for (std::size_t i = 0; i < fuzz_pattern_size; ++i) bytes[i] = static_cast<std::uint8_t>(0xA5 ^ (i * 7));
        return bytes;
    }();
    return pattern;
}
